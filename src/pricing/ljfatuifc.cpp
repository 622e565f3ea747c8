#include "pricing/ljfatuifc.h"
#include "ui_ljfatuifc.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljuenumeradores.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufuncoesunidac.h"
#include "foundation/ljulojaraexception.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include "pricing/ljdatuifc.h"
#include "pricing/ljuimpostos.h"
#include "pricing/ljuimpostosproduto.h"

#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

int TfrmAtualizaIFC::TempoFechamentoMs = 500;

namespace {

// A flag stored as text: true for a text beginning with T, t, Y or y.
bool flag(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    const QChar c = texto.at(0);
    return c == u'T' || c == u't' || c == u'Y' || c == u'y';
}

// The text an error leaves in the log: a database error in the sentence the error form
// translates it into, when it does.
QString textoErro(const std::exception &erro)
{
    if (auto *bd = dynamic_cast<const EDatabaseError *>(&erro)) {
        QString traduzida = bd->Message();
        if (TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia()) {
            try {
                if (formulario->Traduz(*bd, traduzida))
                    return traduzida;
            } catch (...) {
                // the dictionary could not be read: the message as it came
            }
        }
        return bd->Message();
    }
    return ExceptionText(erro);
}

[[noreturn]] void relanca(const QString &contexto, const std::exception &erro)
{
    throw TLojaraException(contexto + textoErro(erro));
}

QString campo(const Query *q, const char *nome)
{
    return q->FieldByName(QString::fromLatin1(nome)).AsString();
}

double numero(const Query *q, const char *nome)
{
    return q->FieldByName(QString::fromLatin1(nome)).AsFloat();
}

// A number written the way SQL text reads it, whatever the locale.
QString valorSql(double v)
{
    QString t = QString::number(v, 'g', 15);
    t.replace(u',', u'.');
    return t;
}

// The integer a numeric part of a queue key holds (blanks trimmed); false when it holds none.
bool inteiro(const QString &parte, QString &saida)
{
    bool ok = false;
    const qlonglong v = parte.trimmed().toLongLong(&ok);
    if (ok)
        saida = QString::number(v);
    return ok;
}

double arredonda2(double v) { return std::round(v * 100.0) / 100.0; }

const QString kErroContagem = u"Erro verificando número de atualizações. Erro: "_s;

} // namespace

TfrmAtualizaIFC::TfrmAtualizaIFC(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAtualizaIFC>()), dm_(new TdmAtualizaIFC(this)),
      tmFechamento_(new QTimer(this))
{
    ui->setupUi(this);
    setObjectName(u"frmAtualizaIFC"_s);
    tmFechamento_->setObjectName(u"tmFechamento"_s);
    tmFechamento_->setSingleShot(true);
    connect(tmFechamento_, &QTimer::timeout, this, [this] { close(); });
    layoutInicio();
}

TfrmAtualizaIFC::~TfrmAtualizaIFC() = default;

// ---------------------------------------------------------------- states

void TfrmAtualizaIFC::mostraLinhas(const QStringList &linhas, bool negrito, const QColor &cor)
{
    QFont fonte = ui->mm_Mensagem->font();
    fonte.setBold(negrito);
    ui->mm_Mensagem->setFont(fonte);
    QPalette p = ui->mm_Mensagem->palette();
    p.setColor(QPalette::Text, cor);
    ui->mm_Mensagem->setPalette(p);
    ui->mm_Mensagem->setPlainText(linhas.join(u'\n'));
}

void TfrmAtualizaIFC::DefineEstado(char estado)
{
    PermiteRepetir = false;
    estado_ = estado;
    switch (estado) {
    case 'A':
        CarregaImagemForm(ui->im_Status, 35, 32);
        mostraLinhas({QString(), u"Iniciando processo de atualização "_s, u"de Impostos de Fornecedores..."_s, QString()},
                     false, Qt::black);
        break;
    case 'I':
        CarregaImagemForm(ui->im_Status, 76, 32);
        mostraLinhas({QString(), u"Atualizando Impostos de Fornecedores..."_s}, true, Qt::black);
        break;
    case 'P':
        CarregaImagemForm(ui->im_Status, 76, 32);
        mostraLinhas({QString(), u"Efetivando alterações..."_s}, true, Qt::black);
        break;
    case 'S':
        CarregaImagemForm(ui->im_Status, 50, 32);
        mostraLinhas({QString(), u"Atualizado com sucesso!"_s, QString()}, true, Qt::black);
        break;
    case 'E':
        CarregaImagemForm(ui->im_Status, 97, 32);
        mostraLinhas({u"Ocorreu um erro ao tentar atualizar os Impostos de Fornecedores"_s,
                      u"Pressione [ENTER] para tentar calcular novamente"_s,
                      u"Pressione [ESC] para fechar esta tela"_s},
                     true, Qt::red);
        PermiteRepetir = true;
        break;
    default:
        break;
    }
    if (isVisible())
        repaint();
}

void TfrmAtualizaIFC::layoutInicio()
{
    ui->pn_ProgressBar->show();
    ui->mm_Log->hide();
    resize(280, 85);
}

void TfrmAtualizaIFC::layoutErro()
{
    ui->pn_ProgressBar->hide();
    ui->mm_Log->show();
    resize(450, 180);
}

void TfrmAtualizaIFC::registraErro(const std::exception &erro)
{
    ui->mm_Log->appendPlainText(textoErro(erro));
    DefineEstado('E');
    layoutErro();
}

void TfrmAtualizaIFC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (ativado_)
        return;
    ativado_ = true;
    DefineEstado('A');
    if (Automatico)
        QTimer::singleShot(0, this, [this] { ProcessaFila(); });
}

void TfrmAtualizaIFC::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (PermiteRepetir)
            ProcessaFila();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfrmAtualizaIFC::closeEvent(QCloseEvent *event)
{
    tmFechamento_->stop();
    liberaListas();
    QDialog::closeEvent(event);
}

void TfrmAtualizaIFC::liberaListas()
{
    Atualizacoes.clear();
    Insercoes.clear();
    Exclusoes.clear();
    ChavesInseridas.clear();
    excluiuTudo_ = false;
}

// ---------------------------------------------------------------- the queue

int TfrmAtualizaIFC::ContaAtualizacoesPendentes()
{
    std::unique_ptr<Query> q(TFuncoesUniDAC::CriaQuery(nullptr, &SessionConnection()));
    try {
        q->SQL().SetText(u"SELECT FPV_PRECO_SIMULADO FROM TT_CFG"_s);
        q->Open();
        const bool ligado = !q->IsEmpty() && flag(q->Fields(0).AsString());
        q->Close();
        if (!ligado)
            return 0;
        q->SQL().SetText(u"SELECT COUNT(*) AS QTD FROM ("
                         u"SELECT DISTINCT ORIGEM,REGIST, COUNT(*) AS QTD "
                         u"  FROM TM_IFC          "
                         u" WHERE FLGEST = 'N'  "
                         u" GROUP BY ORIGEM,REGIST ) TAB"_s);
        q->Open();
        return q->FieldByName(u"QTD"_s).AsInteger();
    } catch (const std::exception &erro) {
        relanca(kErroContagem, erro);
    }
}

void TfrmAtualizaIFC::ProcessaFila()
{
    tmFechamento_->stop();
    layoutInicio();
    DefineEstado('I');
    ui->mm_Log->clear();
    if (!Automatico)
        QCoreApplication::processEvents();

    int n = 0;
    try {
        n = ContaAtualizacoesPendentes();
    } catch (const std::exception &erro) {
        registraErro(erro);
        return;
    }
    if (n <= 0) {
        DefineEstado('S');
        if (Automatico) {
            tmFechamento_->setInterval(TempoFechamentoMs);
            tmFechamento_->start();
        }
        return;
    }
    ui->mm_Mensagem->appendPlainText(QString::number(n) + u" lançamento(s)"_s);
    ui->ProgressBar->setRange(0, n);
    ui->ProgressBar->setValue(0);

    Connection &db = SessionConnection();
    try {
        UnitOfWork unidade(db);
        Query *aux = dm_->qr_Auxiliar;
        // The entries pending now become this session's; only those are read, processed and
        // deleted, so an entry queued meanwhile waits for the next run.
        aux->Close();
        aux->SQL().SetText(u"UPDATE TM_IFC SET FLGEST = 'P',"
                           u"                  USERID = USERENV('SESSIONID')"
                           u" WHERE FLGEST = 'N'"_s);
        aux->ExecSQL();
        Query *mifc = dm_->qr_MIFC;
        try {
            mifc->Close();
            mifc->Open();
        } catch (const std::exception &erro) {
            relanca(kErroContagem, erro);
        }
        liberaListas();
        if (mifc->RecordCount() > ui->ProgressBar->maximum())
            ui->ProgressBar->setMaximum(mifc->RecordCount());
        for (mifc->First(); !mifc->Eof(); mifc->Next()) {
            ProcessaRegistro(campo(mifc, "ORIGEM"), campo(mifc, "REGIST"));
            ui->ProgressBar->setValue(ui->ProgressBar->value() + 1);
            if (isVisible())
                ui->ProgressBar->repaint();
        }
        DefineEstado('P');
        ProcessaListas();
        aux->Close();
        aux->SQL().SetText(u"DELETE FROM TM_IFC"
                           u" WHERE FLGEST = 'P'"
                           u"   AND USERID = USERENV('SESSIONID')"_s);
        aux->ExecSQL();
        unidade.Commit();
    } catch (const std::exception &erro) {
        // leaving the unit rolled everything back: the claims are pending again
        FImpostos.reset();
        registraErro(erro);
        return;
    }
    DefineEstado('S');
    if (Automatico)
        close();
}

void TfrmAtualizaIFC::ProcessaRegistro(const QString &origem, const QString &regist)
{
    if (regist.trimmed().isEmpty())
        return;
    try {
        // REGIST positions counted from 1
        auto parte = [&regist](int inicio, int tamanho) { return regist.mid(inicio - 1, tamanho); };
        QStringList condicao;
        QString filcmpIfo, filmat, codmat, filfor, codfor, uf;
        bool achouIfo = false;
        if (origem == u"DFIL"_s) {
            condicao << u"WHERE IFC.FILCMP = %1 "_s.arg(QuotedStr(parte(1, 3)));
        } else if (origem == u"IFO"_s) {
            QString sequen;
            if (!inteiro(parte(4, 10), sequen))
                return;
            Query *aux = dm_->qr_Auxiliar;
            aux->Close();
            aux->SQL().Clear();
            aux->SQL().Add(u"SELECT IFO.FILMAT, IFO.CODMAT, IFO.FILFOR, IFO.CODFOR, IFO.UF_ORI, "_s);
            aux->SQL().Add(u"       COALESCE(CFG.FILCMP, IDF.CODLOJ) AS FILCMP, PRO.SIGNAT AS PRO_SIGNAT "_s);
            aux->SQL().Add(u"  FROM TT_IFO IFO "_s);
            aux->SQL().Add(u" INNER JOIN TT_PRO PRO ON PRO.FILMAT = IFO.FILMAT AND PRO.CODMAT = IFO.CODMAT "_s);
            aux->SQL().Add(u" CROSS JOIN TT_CFG CFG "_s);
            aux->SQL().Add(u" CROSS JOIN TT_IDF IDF "_s);
            aux->SQL().Add(u" WHERE IFO.CODFIL = :CODFIL "_s);
            aux->SQL().Add(u"   AND IFO.SEQUEN = :SEQUEN::int "_s);
            aux->ParamByName(u"CODFIL"_s).SetValue(parte(1, 3));
            aux->ParamByName(u"SEQUEN"_s).SetValue(sequen.toInt());
            aux->Open();
            if (aux->IsEmpty())
                return;
            achouIfo = true;
            filmat = campo(aux, "FILMAT");
            codmat = campo(aux, "CODMAT");
            filfor = campo(aux, "FILFOR");
            codfor = campo(aux, "CODFOR");
            uf = campo(aux, "UF_ORI");
            filcmpIfo = campo(aux, "FILCMP");
            aux->Close();
            condicao << u"WHERE IFC.FILMAT = %1 "_s.arg(QuotedStr(filmat))
                     << u"  AND IFC.CODMAT = %1 "_s.arg(QuotedStr(codmat))
                     << u"  AND IFC.FILFOR = %1 "_s.arg(QuotedStr(filfor))
                     << u"  AND IFC.CODFOR = %1 "_s.arg(QuotedStr(codfor))
                     << u"  AND IFC.UF_ORI = %1 "_s.arg(QuotedStr(uf));
        } else if (origem == u"PRO"_s) {
            condicao << u"WHERE IFC.FILMAT = %1 "_s.arg(QuotedStr(parte(1, 3)))
                     << u"  AND IFC.CODMAT = %1 "_s.arg(QuotedStr(parte(4, 5)));
        } else if (origem == u"PXF"_s || origem == u"IFC"_s || origem == u"GRA"_s) {
            QString codcor, codtam;
            if (!inteiro(parte(9, 5), codcor) || !inteiro(parte(14, 5), codtam))
                return;
            condicao << u"WHERE IFC.FILMAT = %1 "_s.arg(QuotedStr(parte(1, 3)))
                     << u"  AND IFC.CODMAT = %1 "_s.arg(QuotedStr(parte(4, 5)))
                     << u"  AND IFC.CODCOR = %1 "_s.arg(codcor)
                     << u"  AND IFC.CODTAM = %1 "_s.arg(codtam);
            if (origem != u"GRA"_s)
                condicao << u"  AND IFC.FILFOR = %1 "_s.arg(QuotedStr(parte(19, 3)))
                         << u"  AND IFC.CODFOR = %1 "_s.arg(QuotedStr(parte(22, 6)));
            if (origem == u"IFC"_s)
                condicao << u"  AND IFC.UF_ORI = %1 "_s.arg(QuotedStr(parte(28, 2)))
                         << u"  AND IFC.FILCMP = %1 "_s.arg(QuotedStr(parte(30, 3)));
        } else if (origem == u"CLI"_s) {
            condicao << u"WHERE IFC.FILFOR = %1 "_s.arg(QuotedStr(parte(1, 3)))
                     << u"  AND IFC.CODFOR = %1 "_s.arg(QuotedStr(parte(4, 6)));
        } else if (origem == u"CFG"_s) {
            // every row
        } else if (origem == u"DFRE"_s) {
            QString codigo;
            if (!inteiro(regist, codigo))
                return;
            condicao << u"WHERE CLI.CODFRE = %1 OR CLI.CODFRE_ENC = %1"_s.arg(codigo);
        } else if (origem == u"DRGC"_s) {
            QString codigo;
            if (!inteiro(regist, codigo))
                return;
            condicao << u"WHERE PRO.CODRGC = %1 "_s.arg(codigo);
        } else {
            return;
        }

        Query *ifc = dm_->qr_IFC;
        ifc->Close();
        ifc->SQL().SetText(QString::fromUtf8(kSqlIFCSelecao));
        for (const QString &linha : std::as_const(condicao))
            ifc->SQL().Add(linha);
        ifc->Open();
        if (!ifc->IsEmpty()) {
            if (origem != u"CFG"_s) {
                ProcessaIFC(ModoIFC::Recalcula);
            } else {
                Query *aux = dm_->qr_Auxiliar;
                aux->Close();
                aux->SQL().SetText(u"SELECT FILCMP FROM TT_CFG"_s);
                aux->Open();
                const QString filcmp = aux->IsEmpty() ? QString() : aux->Fields(0).AsString();
                aux->Close();
                if (!filcmp.trimmed().isEmpty())
                    ProcessaIFC(ModoIFC::Insere, filcmp);
            }
        } else if (achouIfo && !filcmpIfo.trimmed().isEmpty()) {
            AdicionaInsercoes(filmat, codmat, u"IFO"_s, filcmpIfo, uf, codfor, filfor, QString(), QString());
        }
    } catch (const std::exception &erro) {
        relanca(u"Erro ao processar registro. Erro: "_s, erro);
    }
}

void TfrmAtualizaIFC::ProcessaIFC(ModoIFC modo, const QString &filcmp)
{
    Query *ifc = dm_->qr_IFC;
    if (modo == ModoIFC::Insere && !excluiuTudo_) {
        Exclusoes << u"DELETE FROM TT_IFC"_s;
        excluiuTudo_ = true;
    }
    for (ifc->First(); !ifc->Eof(); ifc->Next()) {
        if (modo == ModoIFC::Insere) {
            AdicionaInsercoes(campo(ifc, "FILMAT"), campo(ifc, "CODMAT"), u"CFG"_s, filcmp, campo(ifc, "UF_ORI"),
                              campo(ifc, "CODFOR"), campo(ifc, "FILFOR"), campo(ifc, "CODTAM"), campo(ifc, "CODCOR"));
            continue;
        }
        Query *pxf = dm_->qr_PXF;
        pxf->Close();
        pxf->ParamByName(u"FILMAT"_s).SetValue(campo(ifc, "FILMAT"));
        pxf->ParamByName(u"CODMAT"_s).SetValue(campo(ifc, "CODMAT"));
        pxf->ParamByName(u"CODCOR"_s).SetValue(ifc->FieldByName(u"CODCOR"_s).AsInteger());
        pxf->ParamByName(u"CODTAM"_s).SetValue(ifc->FieldByName(u"CODTAM"_s).AsInteger());
        pxf->ParamByName(u"FILFOR"_s).SetValue(campo(ifc, "FILFOR"));
        pxf->ParamByName(u"CODFOR"_s).SetValue(campo(ifc, "CODFOR"));
        pxf->ParamByName(u"TIPFOR"_s).SetValue(u"F"_s);
        pxf->Open();
        if (!pxf->IsEmpty() && numero(pxf, "PRESIM") > 0)
            CalculaLinha();
        pxf->Close();
    }
}

void TfrmAtualizaIFC::AdicionaInsercoes(const QString &filmat, const QString &codmat, const QString &origem,
                                        const QString &filcmp, const QString &uf, const QString &codfor,
                                        const QString &filfor, const QString &codtam, const QString &codcor)
{
    try {
        Query *aux = dm_->qr_Auxiliar;
        aux->Close();
        aux->SQL().Clear();
        aux->SQL().Add(u"SELECT GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM "_s);
        aux->SQL().Add(u"  FROM TT_GRA GRA          "_s);
        aux->SQL().Add(u"WHERE GRA.FILMAT = :FILMAT "_s);
        aux->SQL().Add(u"  AND GRA.CODMAT = :CODMAT "_s);
        if (origem != u"IFO"_s) {
            aux->SQL().Add(u"  AND GRA.CODCOR = :CODCOR::int "_s);
            aux->SQL().Add(u"  AND GRA.CODTAM = :CODTAM::int "_s);
        }
        aux->SQL().Add(u" ORDER BY GRA.CODCOR, GRA.CODTAM"_s);
        aux->ParamByName(u"FILMAT"_s).SetValue(filmat);
        aux->ParamByName(u"CODMAT"_s).SetValue(codmat);
        if (origem != u"IFO"_s) {
            aux->ParamByName(u"CODCOR"_s).SetValue(codcor.trimmed().toInt());
            aux->ParamByName(u"CODTAM"_s).SetValue(codtam.trimmed().toInt());
        }
        aux->Open();
        for (aux->First(); !aux->Eof(); aux->Next()) {
            const QString fm = campo(aux, "FILMAT");
            const QString cm = campo(aux, "CODMAT");
            const QString cor = QString::number(aux->FieldByName(u"CODCOR"_s).AsInteger());
            const QString tam = QString::number(aux->FieldByName(u"CODTAM"_s).AsInteger());
            const QString chave = fm + cm + PreencheDireita(cor, u' ', 5) + PreencheDireita(tam, u' ', 5) + filfor
                                  + codfor + uf + filcmp;
            // rows of several old buying branches give one new row, inserted and calculated once
            if (ChavesInseridas.contains(chave))
                continue;
            Insercoes << u"INSERT INTO TT_IFC  (FILMAT,   CODMAT,   CODCOR,   CODTAM,   FILFOR,   CODFOR,   UF_ORI,   "
                         u"FILCMP)  SELECT "_s
                             + QuotedStr(fm) + u", "_s + u"        "_s + QuotedStr(cm) + u", "_s + u"        "_s + cor
                             + u", "_s + u"        "_s + tam + u", "_s + u"        "_s + QuotedStr(filfor) + u", "_s
                             + u"        "_s + QuotedStr(codfor) + u", "_s + u"        "_s + QuotedStr(uf) + u", "_s
                             + u"        "_s + QuotedStr(filcmp) + u"   FROM DUAL "_s
                             + u"  WHERE NOT EXISTS (SELECT 1 AS OK "_s + u"                      FROM TT_IFC SUB "_s
                             + u"                     WHERE SUB.FILMAT = "_s + QuotedStr(fm)
                             + u"                       AND SUB.CODMAT = "_s + QuotedStr(cm)
                             + u"                       AND SUB.CODCOR = "_s + cor
                             + u"                       AND SUB.CODTAM = "_s + tam
                             + u"                       AND SUB.FILFOR = "_s + QuotedStr(filfor)
                             + u"                       AND SUB.CODFOR = "_s + QuotedStr(codfor)
                             + u"                       AND SUB.UF_ORI = "_s + QuotedStr(uf)
                             + u"                       AND SUB.FILCMP = "_s + QuotedStr(filcmp) + u")"_s;
            ChavesInseridas << chave;
        }
        aux->Close();
    } catch (const std::exception &erro) {
        relanca(u"Erro ao inserir Impostos de Fornecedor Calculado. Erro: "_s, erro);
    }
}

void TfrmAtualizaIFC::CalculaLinha()
{
    const Query *ifc = dm_->qr_IFC;
    const Query *pxf = dm_->qr_PXF;
    if (ifc->FieldByName(u"PRO_SIGNAT"_s).AsInteger() < 0)
        return;   // deactivated product

    const QString filmat = campo(ifc, "FILMAT"), codmat = campo(ifc, "CODMAT");
    const QString codcor = QString::number(ifc->FieldByName(u"CODCOR"_s).AsInteger());
    const QString codtam = QString::number(ifc->FieldByName(u"CODTAM"_s).AsInteger());
    const QString uf = campo(ifc, "UF_ORI"), ufLoja = campo(ifc, "DFIL_UFLOJA");
    const QString icmtip = campo(ifc, "ICMTIP").trimmed();
    const QString regime = campo(ifc, "DFIL_REGTRILUC");
    const double intOrig = numero(ifc, "PERICM_INT_ORIG"), intDest = numero(ifc, "PERICM_INT_DEST"),
                 forDest = numero(ifc, "PERICM_FOR_DEST"), redicm = numero(ifc, "REDICM");
    const double presim = numero(pxf, "PRESIM"), dacsim = numero(pxf, "DACSIM"), fresim = numero(pxf, "FRESIM");

    const QString guia = u"Guia Impostos de Fornecedores do Cadastro de Produtos."_s;
    const QString descricao = u"Produto %1/%2 %3. UF %4. Fornecedor %5/%6 %7 %8."_s.arg(
        filmat, codmat, campo(ifc, "PRO_DESMAT"), uf, campo(ifc, "FILFOR"), campo(ifc, "CODFOR"),
        campo(ifc, "CLI_NOMCLI"), campo(ifc, "CLI_ULTNOM"));

    // the rates the supplier's operation needs
    const TTipoICMS tipo = TEnum::TipoICMS(icmtip);
    const bool interna = uf == ufLoja;
    const bool precisaOrig = interna && (tipo == TTipoICMS::Tributado || tipo == TTipoICMS::Substituicao);
    const bool precisaDest = !interna && (tipo == TTipoICMS::Tributado || tipo == TTipoICMS::Substituicao);
    const bool precisaFor = tipo == TTipoICMS::Substituicao;
    if (precisaOrig && !(arredonda2(intOrig) > 0))
        throw TLojaraException(u"% ICMS Interno na Origem não informado. "_s + guia + u" "_s + descricao);
    if (precisaDest && !(arredonda2(intDest) > 0))
        throw TLojaraException(u"% ICMS Interno no Destino não informado. "_s + guia + u" "_s + descricao);
    if (precisaFor && !(arredonda2(forDest) > 0))
        throw TLojaraException(u"% ICMS Interestadual no Destino não informado. "_s + guia + u" "_s + descricao);

    FImpostos = std::make_unique<TImpostos>();
    TImpostosConfiguracoes &cfg = *FImpostos->Configuracoes;
    cfg.SetChaveParceiroVendaAoConsumidor(u"0"_s);
    cfg.AplicaRegrasUFDestino = true;
    cfg.TipoCalculo = 4;

    TImpostosDocumento &doc = *FImpostos->Documento;
    doc.FreteNosItens = false;
    doc.Frete = fresim;
    doc.Seguro = 0;
    doc.OutrasDespesas = 0;
    doc.BaseIPIPrecoVenda = true;
    doc.DescontoAcrescimo = presim * dacsim / 100.0;

    TImpostosFilial &filial = *doc.Filial;
    filial.UF = uf;
    filial.MajoraBaseTransferencia = false;
    filial.ReducaoEspecial = true;
    filial.Substituto = flag(campo(ifc, "FLGSUB"));
    filial.Regime = regime == u"S"_s ? 0 : regime == u"E"_s ? 3 : regime == u"R"_s ? 2 : 1;
    filial.DestacaIPI = flag(campo(ifc, "DFIL_DESIPI"));

    TImpostosParceiro &parceiro = *doc.Parceiro;
    parceiro.OptanteSimples = regime == u"S"_s;
    parceiro.NaoContribuinte = false;
    parceiro.InscricaoEstadual = campo(ifc, "DFIL_IE_FIL");
    parceiro.SetChaveParceiro(campo(ifc, "CHAVE_FIL"));
    parceiro.TipoPessoa = 1;
    parceiro.Tipo = 1;

    doc.Natureza->CalculaICMS = true;
    doc.Natureza->CodigoICMSAlternativo.clear();
    doc.Natureza->Tipo = 9;

    doc.UFOrigem->AliquotaInterestadual = 0;
    doc.UFOrigem->AliquotaInterna = 0;
    doc.UFOrigem->AliquotaImportados = 0;
    doc.UFOrigem->PermiteDiferimento = false;
    doc.UFOrigem->SetSiglaUF(uf);
    doc.UFDestino->AliquotaInterestadual = forDest;
    doc.UFDestino->AliquotaInterna = forDest;
    doc.UFDestino->AliquotaImportados = forDest;
    doc.UFDestino->PermiteDiferimento = false;
    doc.UFDestino->SetSiglaUF(ufLoja);

    if (!doc.Valida()) {
        ExibeMensagem(u"Houve inconsistência no cálculo de impostos |FImpostos.Documento.Valida|."_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        FImpostos.reset();
        return;
    }

    const QString chave = filmat + codmat + codcor + codtam;
    TImpostosItemDocumento *item = doc.Itens->Add();
    item->Chave = chave;
    item->Descricao = filmat + u"/"_s + codmat;
    item->SetPrecoVenda(presim);
    item->SetQuantidadeVendida(1);
    item->ValorFrete = fresim;
    item->SetPrecoUnitarioSemVariacoes(presim);
    auto produto = std::make_unique<TImpostosProduto>();
    produto->Origem = quint8(TEnum::OrigemProduto(campo(ifc, "ORIPRO").trimmed().toInt()));
    produto->BaseSTRetido = 0;
    produto->ValorSTRetido = 0;
    produto->CustoAdicional1 = 0;
    produto->CustoAdicional2 = 0;

    const quint8 tipoICMS = quint8(tipo);
    const bool substituicao = TEnum::FlagSubstituicao(campo(ifc, "FLGSUB"));
    const double mva = numero(ifc, "PERMVA");
    TImpostosEstaduais &origem = *produto->EstaduaisOrigem;
    origem.Aliquota = interna ? intOrig : forDest;
    origem.TipoICMS = tipoICMS;
    origem.Substituicao = substituicao;
    origem.PercentualMVA = mva;
    origem.TipoReducao = 2;
    origem.AbrangenciaReducaoST = 3;
    origem.PercentualReducao = 0;
    origem.PercentualReducaoFixo = 0;
    origem.PercentualReducao7 = 0;
    origem.PercentualReducao12 = 0;
    origem.PercentualReducaoST = 0;
    origem.PercentualMVASimples = 0;
    origem.AliquotaAlternativa = 0;
    origem.ICMSProprioReduzidoNoST = false;
    origem.AliquotaEspecialContribuinte = false;

    TImpostosEstaduais &destino = *produto->EstaduaisDestino;
    destino.Aliquota = intDest;
    destino.TipoICMS = tipoICMS;
    destino.Substituicao = substituicao;
    destino.PercentualMVA = mva;
    destino.TipoReducao = 2;
    destino.AbrangenciaReducaoST = 3;
    destino.PercentualReducao = redicm;
    destino.PercentualReducao7 = redicm;
    destino.PercentualReducao12 = redicm;
    destino.PercentualMVASimples = redicm;
    destino.PercentualReducaoST = redicm;
    destino.ICMSProprioReduzidoNoST = flag(campo(ifc, "FLGRED_ICM_P_ST"));
    destino.AliquotaAlternativa = 0;
    destino.AliquotaEspecialContribuinte = false;

    produto->Federais->AliquotaIPI = numero(ifc, "PERIPI");
    item->Produto = std::move(produto);

    try {
        FImpostos->Calcular();
    } catch (const TLojaraException &erro) {
        FImpostos.reset();
        throw TLojaraException(u"Erro ao calcular impostos: \r\n"_s + erro.Message());
    }
    AdicionaAtualizacao(chave);
    FImpostos.reset();
}

void TfrmAtualizaIFC::AdicionaAtualizacao(const QString &chave)
{
    const TImpostosItemDocumento *item = FImpostos ? FImpostos->Documento->ItemPorChave(chave) : nullptr;
    if (!item)
        return;
    const Query *ifc = dm_->qr_IFC;
    Atualizacoes << u"UPDATE TT_IFC    SET OUTTAX = "_s + valorSql(item->ValorOutrasDespesas) + u", "_s
                        + u"       VLRFRE = "_s + valorSql(item->ValorFrete) + u", "_s
                        + u"       VLRSEG = "_s + valorSql(item->ValorSeguro) + u", "_s
                        + u"       BASIPI = "_s + valorSql(item->BaseIPI) + u", "_s
                        + u"       VLRIPI = "_s + valorSql(item->ValorIPI) + u", "_s
                        + u"       VLRIPIFRE = "_s + valorSql(item->ValorIPIFrete) + u", "_s
                        + u"       REDICM = "_s + valorSql(item->PercentualReducao) + u", "_s
                        + u"       BASICM = "_s + valorSql(item->BaseICMS) + u", "_s
                        + u"       PERICM = "_s + valorSql(item->AliquotaICMS) + u", "_s
                        + u"       VLRICM = "_s + valorSql(item->ValorICMS) + u", "_s
                        + u"       BAS_ST = "_s + valorSql(item->BaseST) + u", "_s
                        + u"       VLR_ST = "_s + valorSql(item->ValorST) + u", "_s
                        + u"       DESRAT = "_s + valorSql(item->ValorDescontoAcrescimo) + u", "_s
                        + u"       LUCMVA = "_s + valorSql(item->PercentualMVA) + u" "_s
                        + u" WHERE FILMAT = "_s + QuotedStr(campo(ifc, "FILMAT"))
                        + u"   AND CODMAT = "_s + QuotedStr(campo(ifc, "CODMAT"))
                        + u"   AND CODCOR = "_s + QString::number(ifc->FieldByName(u"CODCOR"_s).AsInteger())
                        + u"   AND CODTAM = "_s + QString::number(ifc->FieldByName(u"CODTAM"_s).AsInteger())
                        + u"   AND FILFOR = "_s + QuotedStr(campo(ifc, "FILFOR"))
                        + u"   AND CODFOR = "_s + QuotedStr(campo(ifc, "CODFOR"))
                        + u"   AND UF_ORI = "_s + QuotedStr(campo(ifc, "UF_ORI"))
                        + u"   AND FILCMP = "_s + QuotedStr(campo(ifc, "FILCMP"));
}

void TfrmAtualizaIFC::ProcessaListas()
{
    Connection &db = SessionConnection();
    try {
        for (const QString &sql : std::as_const(Exclusoes))
            db.ExecuteDirect(sql);
        // the recalculation of each new row adds to Atualizacoes, run after them all
        for (qsizetype i = 0; i < Insercoes.size(); ++i) {
            db.ExecuteDirect(Insercoes.at(i));
            ProcessaRegistro(u"IFC"_s, ChavesInseridas.at(i));
        }
        for (const QString &sql : std::as_const(Atualizacoes))
            db.ExecuteDirect(sql);
    } catch (const std::exception &erro) {
        relanca(u"ProcessaListas: Erro ao processar registros de Impostos de Fornecedores Calculados.\r\n"_s, erro);
    }
}

// ---------------------------------------------------------------- the callers' protocol

void ExecutaAtualizacaoImpostosFornecedor(QWidget *dono)
{
    std::unique_ptr<TfrmAtualizaIFC> tela(new TfrmAtualizaIFC(dono));
    tela->Automatico = true;
    if (tela->ContaAtualizacoesPendentes() > 0)
        ExecModal(*tela);
}
