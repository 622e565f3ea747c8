/*
 * Works off a queue of changes in TM_IFC that call for a new calculation of supplier taxes in
 * TT_IFC, showing progress in a small dialog. A run claims the pending entries for its session,
 * turns each group into a row condition, locks the products reached, and gathers calculated
 * figures, new keys and deletions in lists. TT_IFC is written at the end, when the lists are
 * applied. Claim, locks, writes and removal of the entries share one unit of work, so an error
 * undoes them together. The lists and key sets belong to one run and must be emptied before the
 * next.
 */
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
#include <QList>
#include <QPalette>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

// Only an automatic run that finds an empty queue waits this long before closing; one that did
// some work closes at once.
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
    // Only database errors go through the translation, and its text is used only when Traduz
    // answers true. A failure of the translation itself is swallowed, because this runs while
    // another error is being reported and would otherwise take its place.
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

// Wrapping keeps the text but not the type of the error, so a database error has to be translated
// at the first wrap. Contexts pile up from the outside in: a failure in AdicionaInsercoes reaches
// the log as "Erro ao processar registro. Erro: Erro ao inserir Impostos..." followed by the
// cause.
[[noreturn]] void relanca(const QString &contexto, const std::exception &erro)
{
    throw TLojaraException(contexto + textoErro(erro));
}

QString campo(const Query *q, const char *nome)
{
    return q->FieldByName(QString::fromLatin1(nome)).AsString();
}

// A number written the way SQL text reads it, whatever the locale.
QString valorSql(double v)
{
    // Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 is written 0.3.
    // Very large or small values come out with an exponent, which the cast to NUMERIC reads.
    QString t = QString::number(v, 'g', 15);
    t.replace(u',', u'.');
    return t;
}

// The integer a numeric part of a queue key holds (blanks trimmed); false when it holds none.
bool inteiro(const QString &parte, QString &saida)
{
    // The number is written back in its plain form, so " 007" becomes "7". A blank or non-numeric
    // part leaves `saida` untouched.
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
    // Goes through close() so that closeEvent runs and the lists are emptied.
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
    // Replaces the whole text, so lines appended to an earlier state disappear with the next one.
    ui->mm_Mensagem->setPlainText(linhas.join(u'\n'));
}

// 'A' is the opening state, 'I' the calculation, 'P' the writing, 'S' success and 'E' error.
// Another letter is stored but changes neither picture nor text.
void TfrmAtualizaIFC::DefineEstado(char estado)
{
    // Withdrawn on each change of state and granted again only by 'E', so ENTER cannot start a
    // second run while one is working or after a success.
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
    // A run occupies the event loop, so an ordinary update request would not be painted until it
    // ended; repaint() draws the new state at once.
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
    // The log is cleared when a run starts, so this line follows the notices of busy products
    // written by the same run.
    ui->mm_Log->appendPlainText(textoErro(erro));
    DefineEstado('E');
    layoutErro();
}

void TfrmAtualizaIFC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; only the first showing sets the opening state and
    // starts the run.
    if (ativado_)
        return;
    ativado_ = true;
    DefineEstado('A');
    // The zero timer lets the showing finish before the long run begins. When Automatico is false
    // nothing here starts the queue, and the caller has to do it.
    if (Automatico)
        QTimer::singleShot(0, this, [this] { ProcessaFila(); });
}

void TfrmAtualizaIFC::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key is consumed even when no retry is allowed, so QDialog does not pass it on to a
        // default button.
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
    // Stopped so that a pending automatic close does not fire on a dialog already closed.
    tmFechamento_->stop();
    liberaListas();
    QDialog::closeEvent(event);
}

// Besides the lists this forgets which products were taken. That matters on a retry: the rollback
// released the row locks, and a product still remembered as taken would be written without being
// locked again.
void TfrmAtualizaIFC::liberaListas()
{
    Atualizacoes.clear();
    Insercoes.clear();
    Exclusoes.clear();
    ChavesInseridas.clear();
    atualizada_.clear();
    excluiuTudo_ = false;
    produtosTomados_.clear();
    produtosOcupados_.clear();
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
        // With the simulated price switched off the answer is 0 whatever the queue holds. The
        // entries stay pending and are found once it is switched on.
        if (!ligado)
            return 0;
        // Counts groups, not entries: five pending entries with the same ORIGEM and REGIST count
        // as one, because they lead to the same rows.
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

void TfrmAtualizaIFC::estendeProgresso(int linhas)
{
    // The maximum never shrinks. A group starts with one unit and passes its row count less one:
    // with 3 groups, one reaching 10 rows raises the maximum to 12, one reaching a single row adds
    // 0, and one reaching none passes -1, which is ignored.
    if (linhas > 0)
        ui->ProgressBar->setMaximum(ui->ProgressBar->maximum() + linhas);
}

void TfrmAtualizaIFC::avancaProgresso()
{
    // the bar repaints itself when the step shows
    ui->ProgressBar->setValue(ui->ProgressBar->value() + 1);
}

void TfrmAtualizaIFC::ProcessaFila()
{
    // A close still scheduled by an earlier empty run would otherwise shut the dialog after this
    // one starts.
    tmFechamento_->stop();
    layoutInicio();
    DefineEstado('I');
    ui->mm_Log->clear();
    if (!Automatico)
        QCoreApplication::processEvents();

    // Counted before the claim and outside the unit of work, so the figure may already be out of
    // date when the claim runs. It serves the early exit and the first size of the gauge, not the
    // choice of what is processed.
    int n = 0;
    try {
        n = ContaAtualizacoesPendentes();
    } catch (const std::exception &erro) {
        registraErro(erro);
        return;
    }
    if (n <= 0) {
        DefineEstado('S');
        // Nothing to do still shows the success text, and the timer leaves it readable for a
        // moment.
        if (Automatico) {
            tmFechamento_->setInterval(TempoFechamentoMs);
            tmFechamento_->start();
        }
        return;
    }
    // Must follow the change to state 'I', which rewrites the message.
    ui->mm_Mensagem->appendPlainText(QString::number(n) + u" lançamento(s)"_s);
    // one unit per entry group, grown by the rows a group reaches
    ui->ProgressBar->setRange(0, n);
    ui->ProgressBar->setValue(0);

    Connection &db = SessionConnection();
    try {
        // Opened before the claim. The row locks taken later last until this unit ends, so no part
        // of the run may be moved outside it.
        UnitOfWork unidade(db);
        Query *aux = dm_->qr_Auxiliar;
        // The entries pending now become this session's; only those are read, processed and
        // deleted, so an entry queued meanwhile waits for the next run. Entries another
        // station's run holds are skipped, not waited for: each station works off its own.
        aux->Close();
        // The locking sits in the subselect because an UPDATE cannot skip locked rows by itself.
        // The rows it locks are addressed by ctid, which holds while they are locked. FLGEST and
        // USERID together are how the later statements recognise this session's entries.
        aux->SQL().SetText(u"UPDATE TM_IFC SET FLGEST = 'P',"
                           u"                  USERID = USERENV('SESSIONID')"
                           u" WHERE ctid = ANY (ARRAY(SELECT ctid FROM TM_IFC"
                           u"                          WHERE FLGEST = 'N'"
                           u"                            FOR UPDATE SKIP LOCKED))"_s);
        aux->ExecSQL();
        Query *mifc = dm_->qr_MIFC;
        try {
            mifc->Close();
            mifc->Open();
        } catch (const std::exception &erro) {
            relanca(kErroContagem, erro);
        }
        // Clears what a failed run left behind; it has to come before the first group, which
        // already adds to the lists.
        liberaListas();
        // Adjusts the gauge to what was really claimed: 4 counted and 6 claimed adds 2. With fewer
        // claimed than counted the maximum stays, and the end of the run fills the rest.
        estendeProgresso(mifc->RecordCount() - ui->ProgressBar->maximum());
        // ProcessaRegistro works with qr_IFC and qr_Auxiliar, so the group query keeps its
        // position through the loop. It must not be reopened in there.
        for (mifc->First(); !mifc->Eof(); mifc->Next())
            ProcessaRegistro(campo(mifc, "ORIGEM"), campo(mifc, "REGIST"));
        DefineEstado('P');
        // Applied after the last group so that a row reached by several groups is written once.
        ProcessaListas();
        aux->Close();
        // Groups put off during the run were set back to 'N', so this condition leaves them in the
        // queue.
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
    // Fills any units left over when fewer groups were claimed than counted.
    ui->ProgressBar->setValue(ui->ProgressBar->maximum());
    DefineEstado('S');
    // Only reached after a commit; after an error the dialog stays open for a retry or ESC.
    if (Automatico)
        close();
}

// Opens qr_IFC with the fixed select followed by the given condition lines. An empty condition
// reads all its rows. Values go in as parameters, and a name may appear twice in the text with a
// single value here, as CODIGO does.
void TfrmAtualizaIFC::abreLinhas(const QStringList &condicao, const QList<std::pair<QString, QVariant>> &valores)
{
    Query *ifc = dm_->qr_IFC;
    ifc->Close();
    QStringList texto{QString::fromUtf8(kSqlIFCSelecao)};
    texto << condicao;
    // the same text for every entry of a kind: the statement prepared once serves them all
    if (ifc->SQL().Lines() != texto)
        ifc->SQL().Assign(texto);
    for (const auto &[nome, valor] : valores)
        ifc->ParamByName(nome).SetValue(valor);
    ifc->Open();
}

namespace {

// The rows of the products (keys as arrays) locked for this run, each one no other session
// holds; the products with a row another session holds (a run of another station writing
// them, a grade item being removed) come back. One statement, whatever the number of products.
const char *const kSqlTomaProdutos = R"(WITH K AS (SELECT * FROM UNNEST(CAST(:FILMAT AS BPCHAR[]), CAST(:CODMAT AS BPCHAR[]))
                  AS K(FILMAT, CODMAT)),
     TOMADAS AS MATERIALIZED (SELECT IFC.FILMAT, IFC.CODMAT FROM TT_IFC IFC
                               JOIN K ON IFC.FILMAT = K.FILMAT AND IFC.CODMAT = K.CODMAT
                                FOR UPDATE OF IFC SKIP LOCKED)
SELECT TODAS.FILMAT, TODAS.CODMAT
  FROM (SELECT IFC.FILMAT, IFC.CODMAT, COUNT(*) AS N FROM TT_IFC IFC
          JOIN K ON IFC.FILMAT = K.FILMAT AND IFC.CODMAT = K.CODMAT
         GROUP BY IFC.FILMAT, IFC.CODMAT) TODAS
  LEFT JOIN (SELECT FILMAT, CODMAT, COUNT(*) AS N FROM TOMADAS GROUP BY FILMAT, CODMAT) T
    ON T.FILMAT = TODAS.FILMAT AND T.CODMAT = TODAS.CODMAT
 WHERE COALESCE(T.N, 0) < TODAS.N)";

// The entry this session claimed goes back to pending: the run leaves it for the next pass.
const char *const kSqlAdiaEntrada = R"(UPDATE TM_IFC SET FLGEST = 'N', USERID = NULL
 WHERE FLGEST = 'P' AND USERID = USERENV('SESSIONID') AND ORIGEM = :ORIGEM AND REGIST = :REGIST)";

// The text of a PostgreSQL array of the values, each one quoted.
QString arrayTexto(const QStringList &valores)
{
    QString t;
    // Twelve characters per value is only a first guess of the size; the text grows beyond it when
    // needed.
    t.reserve(int(valores.size()) * 12 + 2);
    t += u'{';
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (i)
            t += u',';
        t += u'"';
        // Quotes and backslashes are escaped; the surrounding quotes keep commas, braces and
        // blanks as part of the value. A"B and C give {"A\"B","C"}, and an empty list gives {}.
        for (QChar c : valores.at(i)) {
            if (c == u'"' || c == u'\\')
                t += u'\\';
            t += c;
        }
        t += u'"';
    }
    t += u'}';
    return t;
}

} // namespace

// Answers true only when all the products are free for this run. The statement compares, per
// product, the rows it could lock with the rows that exist: 9 locked of 10 makes the product busy.
// A product without rows is not reported, so it counts as free.
bool TfrmAtualizaIFC::TomaProdutos(const QList<std::pair<QString, QString>> &produtos)
{
    QStringList filmat, codmat;
    for (const auto &[f, c] : produtos) {
        // A product found busy stays busy for the whole run, even if the other session finishes
        // meanwhile, and one such product refuses the entire request.
        if (produtosOcupados_.contains(f + c))
            return false;
        if (!produtosTomados_.contains(f + c)) {
            filmat << f;
            codmat << c;
        }
    }
    // Either the list was empty or its products were locked for an earlier group; no statement is
    // needed.
    if (filmat.isEmpty())
        return true;
    Query toma(&SessionConnection());
    toma.SQL().SetText(QString::fromUtf8(kSqlTomaProdutos));
    toma.ParamByName(u"FILMAT"_s).SetValue(arrayTexto(filmat));
    toma.ParamByName(u"CODMAT"_s).SetValue(arrayTexto(codmat));
    toma.Open();
    for (toma.First(); !toma.Eof(); toma.Next()) {
        const QString f = toma.FieldByName(u"FILMAT"_s).AsString(), c = toma.FieldByName(u"CODMAT"_s).AsString();
        // Sets are keyed by the two codes joined as the columns deliver them, blanks included. The
        // trimming below is only for the notice; trimming the key would break the comparison with
        // the requested products.
        produtosOcupados_.insert(f + c);
        ui->mm_Log->appendPlainText(u"Produto %1/%2 em atualização em outra estação: fica para a próxima atualização."_s
                                        .arg(f, c.trimmed()));
    }
    const bool livres = toma.IsEmpty();
    // The free products of a refused request are remembered as taken, because their locks remain
    // until the unit of work ends and a later group can use them.
    for (qsizetype i = 0; i < filmat.size(); ++i)
        if (!produtosOcupados_.contains(filmat.at(i) + codmat.at(i)))
            produtosTomados_.insert(filmat.at(i) + codmat.at(i));
    return livres;
}

// Puts back all the claimed entries of the group at once. Since it belongs to the run's unit of
// work, other stations see them pending only after the commit.
void TfrmAtualizaIFC::AdiaEntrada(const QString &origem, const QString &regist)
{
    Query adia(&SessionConnection());
    adia.SQL().SetText(QString::fromUtf8(kSqlAdiaEntrada));
    adia.ParamByName(u"ORIGEM"_s).SetValue(origem);
    adia.ParamByName(u"REGIST"_s).SetValue(regist);
    adia.ExecSQL();
}

void TfrmAtualizaIFC::ProcessaRegistro(const QString &origem, const QString &regist)
{
    // A group without a key reaches no row. It stays claimed and is removed with the processed
    // ones.
    if (regist.trimmed().isEmpty()) {
        avancaProgresso();
        return;
    }
    try {
        // REGIST positions counted from 1
        auto parte = [&regist](int inicio, int tamanho) { return regist.mid(inicio - 1, tamanho); };
        QStringList condicao;
        QList<std::pair<QString, QVariant>> valores;
        // The first condition brings the WHERE and later ones the AND, so the branches can add
        // columns in sequence without knowing what came before.
        const auto igual = [&](const QString &coluna, const QString &nome, const QVariant &valor) {
            condicao << (condicao.isEmpty() ? u"WHERE "_s : u"  AND "_s) + coluna + u" = :"_s + nome;
            valores.append({nome, valor});
        };
        // The same for integer columns; the cast fixes the parameter's type, so the comparison is
        // made between integers.
        const auto inteiroIgual = [&](const QString &coluna, const QString &nome, int valor) {
            condicao << (condicao.isEmpty() ? u"WHERE "_s : u"  AND "_s) + coluna + u" = CAST(:"_s + nome
                            + u" AS INTEGER)"_s;
            valores.append({nome, valor});
        };
        QString filcmpIfo, filmat, codmat, filfor, codfor, uf;
        bool achouIfo = false;
        bool conhecida = true;
        if (origem == u"DFIL"_s) {
            igual(u"IFC.FILCMP"_s, u"FILCMP"_s, parte(1, 3));
        } else if (origem == u"IFO"_s) {
            // The key is a branch of 3 characters and a sequence in the next 10: "0010000000123"
            // means branch 001, sequence 123.
            QString sequen;
            conhecida = inteiro(parte(4, 10), sequen);
            if (conhecida) {
                Query *aux = dm_->qr_Auxiliar;
                aux->Close();
                // The queue holds only the key of the IFO row, so product, supplier and state are
                // read from it. The buying branch is the configured one or, when that is null, the
                // CODLOJ of TT_IDF.
                const QStringList busca{
                    u"SELECT IFO.FILMAT, IFO.CODMAT, IFO.FILFOR, IFO.CODFOR, IFO.UF_ORI, "_s,
                    u"       COALESCE(CFG.FILCMP, IDF.CODLOJ) AS FILCMP, PRO.SIGNAT AS PRO_SIGNAT "_s,
                    u"  FROM TT_IFO IFO "_s,
                    u" INNER JOIN TT_PRO PRO ON PRO.FILMAT = IFO.FILMAT AND PRO.CODMAT = IFO.CODMAT "_s,
                    u" CROSS JOIN TT_CFG CFG "_s,
                    u" CROSS JOIN TT_IDF IDF "_s,
                    u" WHERE IFO.CODFIL = :CODFIL "_s,
                    u"   AND IFO.SEQUEN = :SEQUEN::int "_s,
                };
                aux->SQL().Assign(busca);
                aux->ParamByName(u"CODFIL"_s).SetValue(parte(1, 3));
                aux->ParamByName(u"SEQUEN"_s).SetValue(sequen.toInt());
                aux->Open();
                // An IFO row no longer there makes the entry unknown, and it is passed over below.
                conhecida = !aux->IsEmpty();
                if (conhecida) {
                    // Remembered because an IFO entry may match no TT_IFC row yet; these values
                    // are then the source of the new ones.
                    achouIfo = true;
                    filmat = campo(aux, "FILMAT");
                    codmat = campo(aux, "CODMAT");
                    filfor = campo(aux, "FILFOR");
                    codfor = campo(aux, "CODFOR");
                    uf = campo(aux, "UF_ORI");
                    filcmpIfo = campo(aux, "FILCMP");
                }
                aux->Close();
                igual(u"IFC.FILMAT"_s, u"FILMAT"_s, filmat);
                igual(u"IFC.CODMAT"_s, u"CODMAT"_s, codmat);
                igual(u"IFC.FILFOR"_s, u"FILFOR"_s, filfor);
                igual(u"IFC.CODFOR"_s, u"CODFOR"_s, codfor);
                igual(u"IFC.UF_ORI"_s, u"UF_ORI"_s, uf);
            }
        } else if (origem == u"PRO"_s) {
            // Product key: 3 characters of FILMAT, then 5 of CODMAT, which covers all its grade
            // items, suppliers and states.
            igual(u"IFC.FILMAT"_s, u"FILMAT"_s, parte(1, 3));
            igual(u"IFC.CODMAT"_s, u"CODMAT"_s, parte(4, 5));
        } else if (origem == u"PXF"_s || origem == u"IFC"_s || origem == u"GRA"_s) {
            // The three kinds share one layout: FILMAT 1-3, CODMAT 4-8, CODCOR 9-13, CODTAM 14-18,
            // FILFOR 19-21, CODFOR 22-27, UF_ORI 28-29, FILCMP 30-32. GRA stops after CODTAM and
            // PXF after CODFOR. If colour or size is not a number the conditions are still built,
            // but the entry is dropped before they are used.
            QString codcor, codtam;
            conhecida = inteiro(parte(9, 5), codcor) && inteiro(parte(14, 5), codtam);
            igual(u"IFC.FILMAT"_s, u"FILMAT"_s, parte(1, 3));
            igual(u"IFC.CODMAT"_s, u"CODMAT"_s, parte(4, 5));
            inteiroIgual(u"IFC.CODCOR"_s, u"CODCOR"_s, codcor.toInt());
            inteiroIgual(u"IFC.CODTAM"_s, u"CODTAM"_s, codtam.toInt());
            if (origem != u"GRA"_s) {
                igual(u"IFC.FILFOR"_s, u"FILFOR"_s, parte(19, 3));
                igual(u"IFC.CODFOR"_s, u"CODFOR"_s, parte(22, 6));
            }
            if (origem == u"IFC"_s) {
                igual(u"IFC.UF_ORI"_s, u"UF_ORI"_s, parte(28, 2));
                igual(u"IFC.FILCMP"_s, u"FILCMP"_s, parte(30, 3));
            }
        } else if (origem == u"CLI"_s) {
            // Supplier key: 3 characters of FILFOR, then 6 of CODFOR.
            igual(u"IFC.FILFOR"_s, u"FILFOR"_s, parte(1, 3));
            igual(u"IFC.CODFOR"_s, u"CODFOR"_s, parte(4, 6));
        } else if (origem == u"CFG"_s) {
            // every row
        } else if (origem == u"DFRE"_s) {
            QString codigo;
            conhecida = inteiro(regist, codigo);
            // One value serves both comparisons, so a supplier is reached through either of its
            // two freight tables.
            condicao << u"WHERE CLI.CODFRE = CAST(:CODIGO AS INTEGER) OR CLI.CODFRE_ENC = CAST(:CODIGO AS INTEGER)"_s;
            valores.append({u"CODIGO"_s, codigo.toInt()});
        } else if (origem == u"DRGC"_s) {
            QString codigo;
            conhecida = inteiro(regist, codigo);
            condicao << u"WHERE PRO.CODRGC = CAST(:CODIGO AS INTEGER)"_s;
            valores.append({u"CODIGO"_s, codigo.toInt()});
        } else {
            conhecida = false;
        }
        // An unrecognised kind or key advances its unit and stays claimed, so the closing delete
        // removes it from the queue.
        if (!conhecida) {
            avancaProgresso();
            return;
        }

        abreLinhas(condicao, valores);
        Query *ifc = dm_->qr_IFC;
        // The products whose rows the entry writes are taken before anything is calculated;
        // one another station's run holds leaves the entry for the next pass.
        QList<std::pair<QString, QString>> produtos;
        if (!ifc->IsEmpty()) {
            // Many rows usually belong to few products; the set keeps each product once and in the
            // order found.
            QSet<QString> vistos;
            const int cFilmat = ifc->FieldByName(u"FILMAT"_s).Index(), cCodmat = ifc->FieldByName(u"CODMAT"_s).Index();
            for (ifc->First(); !ifc->Eof(); ifc->Next()) {
                const QString f = ifc->Fields(cFilmat).AsString(), c = ifc->Fields(cCodmat).AsString();
                if (!vistos.contains(f + c)) {
                    vistos.insert(f + c);
                    produtos.append({f, c});
                }
            }
        } else if (achouIfo && !filcmpIfo.trimmed().isEmpty()) {
            // No row matched, but the entry is about to insert some for this product, so other
            // rows of it that another session holds must still put the entry off.
            produtos.append({filmat, codmat});
        }
        // The whole group waits even if only one of its products is busy; nothing has been
        // calculated for it yet, so there is nothing to take back.
        if (!TomaProdutos(produtos)) {
            AdiaEntrada(origem, regist);
            avancaProgresso();
            return;
        }
        // the entry's unit of the gauge becomes one per row it reaches
        estendeProgresso(ifc->RecordCount() - 1);
        if (!ifc->IsEmpty()) {
            // A change of configuration alters the buying branch of the rows, so they are rebuilt
            // rather than recalculated. The other kinds keep the rows and renew their figures.
            if (origem != u"CFG"_s) {
                ProcessaIFC(ModoIFC::Recalcula);
            } else {
                Query *aux = dm_->qr_Auxiliar;
                aux->Close();
                aux->SQL().SetText(u"SELECT FILCMP FROM TT_CFG"_s);
                aux->Open();
                const QString filcmp = aux->IsEmpty() ? QString() : aux->Fields(0).AsString();
                aux->Close();
                // Without a configured buying branch the rows stay as they are; the gauge still
                // moves by the rows read, because the maximum was raised for them.
                if (!filcmp.trimmed().isEmpty())
                    ProcessaIFC(ModoIFC::Insere, filcmp);
                else
                    ui->ProgressBar->setValue(ui->ProgressBar->value() + ifc->RecordCount());
            }
        } else {
            // Only an IFO entry creates rows where none matched; for the other kinds there is
            // nothing to recalculate.
            avancaProgresso();
            if (achouIfo && !filcmpIfo.trimmed().isEmpty())
                AdicionaInsercoes(filmat, codmat, u"IFO"_s, filcmpIfo, uf, codfor, filfor, QString(), QString());
        }
    } catch (const std::exception &erro) {
        relanca(u"Erro ao processar registro. Erro: "_s, erro);
    }
}

namespace {

// The positions of the row query's columns, found once per read.
struct ColunasIFC {
    // Looks up each name once so that the row loop reads by position. The positions belong to the
    // result open at that moment; a different select needs a new object.
    explicit ColunasIFC(const Query &q)
    {
        const auto i = [&q](const char *nome) { return q.FieldByName(QString::fromLatin1(nome)).Index(); };
        FILMAT = i("FILMAT"); CODMAT = i("CODMAT"); CODCOR = i("CODCOR"); CODTAM = i("CODTAM");
        FILFOR = i("FILFOR"); CODFOR = i("CODFOR"); UF_ORI = i("UF_ORI"); FILCMP = i("FILCMP");
        FLGSUB = i("FLGSUB"); ICMTIP = i("ICMTIP"); FLGRED_ICM_P_ST = i("FLGRED_ICM_P_ST"); ORIPRO = i("ORIPRO");
        PERIPI = i("PERIPI"); PERICM_INT_ORIG = i("PERICM_INT_ORIG"); PERICM_INT_DEST = i("PERICM_INT_DEST");
        PERICM_FOR_DEST = i("PERICM_FOR_DEST"); REDICM = i("REDICM"); PERMVA = i("PERMVA");
        DFIL_IE_FIL = i("DFIL_IE_FIL"); DFIL_UFLOJA = i("DFIL_UFLOJA"); DFIL_DESIPI = i("DFIL_DESIPI");
        DFIL_REGTRILUC = i("DFIL_REGTRILUC"); CHAVE_FIL = i("CHAVE_FIL"); PRO_DESMAT = i("PRO_DESMAT");
        CLI_NOMCLI = i("CLI_NOMCLI"); CLI_ULTNOM = i("CLI_ULTNOM"); PRO_SIGNAT = i("PRO_SIGNAT");
        PXF_EXISTE = i("PXF_EXISTE"); PXF_PRESIM = i("PXF_PRESIM"); PXF_DACSIM = i("PXF_DACSIM");
        PXF_FRESIM = i("PXF_FRESIM");
    }
    // The values follow the member order of ChaveIFC, so a change in either must be made in both.
    ChaveIFC Chave(const Query &q) const
    {
        const auto t = [&q](int c) { return q.Fields(c).AsString(); };
        return {t(FILMAT), t(CODMAT), q.Fields(CODCOR).AsInteger(), q.Fields(CODTAM).AsInteger(),
                t(FILFOR), t(CODFOR), t(UF_ORI), t(FILCMP)};
    }
    // Copies the row into plain values, so the calculation does not depend on where the query
    // stands.
    LinhaIFC Linha(const Query &q) const
    {
        const auto t = [&q](int c) { return q.Fields(c).AsString(); };
        const auto n = [&q](int c) { return q.Fields(c).AsFloat(); };
        LinhaIFC l;
        l.Chave = Chave(q);
        l.FLGSUB = t(FLGSUB); l.ICMTIP = t(ICMTIP); l.FLGRED_ICM_P_ST = t(FLGRED_ICM_P_ST); l.ORIPRO = t(ORIPRO);
        l.PERIPI = n(PERIPI); l.PERICM_INT_ORIG = n(PERICM_INT_ORIG); l.PERICM_INT_DEST = n(PERICM_INT_DEST);
        l.PERICM_FOR_DEST = n(PERICM_FOR_DEST); l.REDICM = n(REDICM); l.PERMVA = n(PERMVA);
        l.DFIL_IE_FIL = t(DFIL_IE_FIL); l.DFIL_UFLOJA = t(DFIL_UFLOJA); l.DFIL_DESIPI = t(DFIL_DESIPI);
        l.DFIL_REGTRILUC = t(DFIL_REGTRILUC); l.CHAVE_FIL = t(CHAVE_FIL); l.PRO_DESMAT = t(PRO_DESMAT);
        l.CLI_NOMCLI = t(CLI_NOMCLI); l.CLI_ULTNOM = t(CLI_ULTNOM); l.PRO_SIGNAT = q.Fields(PRO_SIGNAT).AsInteger();
        // Tells a missing simulated price from one of zero, which the numeric columns alone would
        // not show.
        l.TemPXF = t(PXF_EXISTE) == u"T"_s;
        l.PRESIM = n(PXF_PRESIM); l.DACSIM = n(PXF_DACSIM); l.FRESIM = n(PXF_FRESIM);
        return l;
    }
    int FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP;
    int FLGSUB, ICMTIP, FLGRED_ICM_P_ST, ORIPRO, PERIPI, PERICM_INT_ORIG, PERICM_INT_DEST, PERICM_FOR_DEST;
    int REDICM, PERMVA, DFIL_IE_FIL, DFIL_UFLOJA, DFIL_DESIPI, DFIL_REGTRILUC, CHAVE_FIL, PRO_DESMAT;
    int CLI_NOMCLI, CLI_ULTNOM, PRO_SIGNAT, PXF_EXISTE, PXF_PRESIM, PXF_DACSIM, PXF_FRESIM;
};

} // namespace

// Serves as the identity of a row in the run's sets. Padding the numbers to 5 keeps neighbouring
// fields apart: colour 1 with size 23 and colour 12 with size 3 would both read 123 without it.
QString ChaveIFC::Texto() const
{
    return FILMAT + CODMAT + PreencheDireita(QString::number(CODCOR), u' ', 5)
           + PreencheDireita(QString::number(CODTAM), u' ', 5) + FILFOR + CODFOR + UF_ORI + FILCMP;
}

// Walks the rows already open in qr_IFC. Recalcula computes each one; Insere schedules its
// replacement under the buying branch `filcmp`. Neither writes to the database here.
void TfrmAtualizaIFC::ProcessaIFC(ModoIFC modo, const QString &filcmp)
{
    Query *ifc = dm_->qr_IFC;
    // The deletion is scheduled once per run, however many configuration groups are queued.
    if (modo == ModoIFC::Insere && !excluiuTudo_) {
        Exclusoes << u"DELETE FROM TT_IFC"_s;
        excluiuTudo_ = true;
    }
    if (ifc->IsEmpty())
        return;
    const ColunasIFC colunas(*ifc);
    for (ifc->First(); !ifc->Eof(); ifc->Next()) {
        if (modo == ModoIFC::Insere) {
            // the row's own grade item (the row query joins it): no look-up of it
            ChaveIFC nova = colunas.Chave(*ifc);
            nova.FILCMP = filcmp;
            // Rows that differ only in the old buying branch get the same new key: those of 001
            // and 002 both become 005 and are inserted once.
            if (!ChavesInseridas.contains(nova.Texto())) {
                ChavesInseridas.insert(nova.Texto());
                Insercoes << nova;
            }
        } else {
            const LinhaIFC linha = colunas.Linha(*ifc);
            // A row with no simulated price, or one of zero or less, keeps its present figures but
            // still counts as a step of the gauge.
            if (linha.TemPXF && linha.PRESIM > 0)
                CalculaLinha(linha);
        }
        avancaProgresso();
    }
}

// Schedules new rows for the product's grade items: all of them for IFO, a single colour and size
// for another origin. In the parameter list `codtam` comes before `codcor`; both are text, so
// swapped arguments would compile.
void TfrmAtualizaIFC::AdicionaInsercoes(const QString &filmat, const QString &codmat, const QString &origem,
                                        const QString &filcmp, const QString &uf, const QString &codfor,
                                        const QString &filfor, const QString &codtam, const QString &codcor)
{
    try {
        Query *aux = dm_->qr_Auxiliar;
        aux->Close();
        QStringList texto{u"SELECT GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM "_s, u"  FROM TT_GRA GRA          "_s,
                          u"WHERE GRA.FILMAT = :FILMAT "_s, u"  AND GRA.CODMAT = :CODMAT "_s};
        if (origem != u"IFO"_s)
            texto << u"  AND GRA.CODCOR = :CODCOR::int "_s << u"  AND GRA.CODTAM = :CODTAM::int "_s;
        texto << u" ORDER BY GRA.CODCOR, GRA.CODTAM"_s;
        aux->SQL().Assign(texto);
        aux->ParamByName(u"FILMAT"_s).SetValue(filmat);
        aux->ParamByName(u"CODMAT"_s).SetValue(codmat);
        if (origem != u"IFO"_s) {
            aux->ParamByName(u"CODCOR"_s).SetValue(codcor.trimmed().toInt());
            aux->ParamByName(u"CODTAM"_s).SetValue(codtam.trimmed().toInt());
        }
        aux->Open();
        for (aux->First(); !aux->Eof(); aux->Next()) {
            // The braces fill the members by position: product, colour, size, supplier, state,
            // buying branch.
            const ChaveIFC nova{campo(aux, "FILMAT"), campo(aux, "CODMAT"), aux->FieldByName(u"CODCOR"_s).AsInteger(),
                                aux->FieldByName(u"CODTAM"_s).AsInteger(), filfor, codfor, uf, filcmp};
            // rows of several old buying branches give one new row, inserted and calculated once
            if (ChavesInseridas.contains(nova.Texto()))
                continue;
            ChavesInseridas.insert(nova.Texto());
            Insercoes << nova;
        }
        aux->Close();
    } catch (const std::exception &erro) {
        relanca(u"Erro ao inserir Impostos de Fornecedor Calculado. Erro: "_s, erro);
    }
}

// Simulates the supplier selling one unit to the buying branch. In the engine the supplier's state
// therefore goes into the issuing Filial, and the buying branch into Parceiro. The result is
// handed to AdicionaAtualizacao, and the engine exists only for the length of one row.
void TfrmAtualizaIFC::CalculaLinha(const LinhaIFC &linha)
{
    if (linha.PRO_SIGNAT < 0)
        return;   // deactivated product

    const ChaveIFC &k = linha.Chave;
    const QString &filmat = k.FILMAT, &codmat = k.CODMAT;
    const QString codcor = QString::number(k.CODCOR), codtam = QString::number(k.CODTAM);
    const QString &uf = k.UF_ORI, &ufLoja = linha.DFIL_UFLOJA;
    const QString icmtip = linha.ICMTIP.trimmed();
    const QString &regime = linha.DFIL_REGTRILUC;
    const double intOrig = linha.PERICM_INT_ORIG, intDest = linha.PERICM_INT_DEST, forDest = linha.PERICM_FOR_DEST,
                 redicm = linha.REDICM;
    const double presim = linha.PRESIM, dacsim = linha.DACSIM, fresim = linha.FRESIM;

    const QString guia = u"Guia Impostos de Fornecedores do Cadastro de Produtos."_s;
    const QString descricao = u"Produto %1/%2 %3. UF %4. Fornecedor %5/%6 %7 %8."_s.arg(
        filmat, codmat, linha.PRO_DESMAT, uf, k.FILFOR, k.CODFOR, linha.CLI_NOMCLI, linha.CLI_ULTNOM);

    // the rates the supplier's operation needs
    const TTipoICMS tipo = TEnum::TipoICMS(icmtip);
    // Inside one state the internal rate at the origin is required; between states, the internal
    // rate at the destination. Tax substitution also requires PERICM_FOR_DEST in both cases. Other
    // ICMS types need none of the three.
    const bool interna = uf == ufLoja;
    const bool precisaOrig = interna && (tipo == TTipoICMS::Tributado || tipo == TTipoICMS::Substituicao);
    const bool precisaDest = !interna && (tipo == TTipoICMS::Tributado || tipo == TTipoICMS::Substituicao);
    const bool precisaFor = tipo == TTipoICMS::Substituicao;
    // A missing rate stops the whole run, not just this row: the exception leaves the unit of work
    // and everything is rolled back. The message names product, state and supplier so that the
    // registration can be completed before a retry.
    if (precisaOrig && !(arredonda2(intOrig) > 0))
        throw TLojaraException(u"% ICMS Interno na Origem não informado. "_s + guia + u" "_s + descricao);
    if (precisaDest && !(arredonda2(intDest) > 0))
        throw TLojaraException(u"% ICMS Interno no Destino não informado. "_s + guia + u" "_s + descricao);
    if (precisaFor && !(arredonda2(forDest) > 0))
        throw TLojaraException(u"% ICMS Interestadual no Destino não informado. "_s + guia + u" "_s + descricao);

    // A new engine per row, so no setting or total of the previous one carries over.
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
    // DACSIM is a percentage of the simulated price: 200 with 5 gives 10. With a quantity of one
    // this is also the amount of the item.
    doc.DescontoAcrescimo = presim * dacsim / 100.0;

    TImpostosFilial &filial = *doc.Filial;
    filial.UF = uf;
    filial.MajoraBaseTransferencia = false;
    filial.ReducaoEspecial = true;
    filial.Substituto = flag(linha.FLGSUB);
    // S, E and R have their own codes; any other content, blank included, falls to 1. The
    // comparison is exact, so a value with trailing blanks would also end there.
    filial.Regime = regime == u"S"_s ? 0 : regime == u"E"_s ? 3 : regime == u"R"_s ? 2 : 1;
    filial.DestacaIPI = flag(linha.DFIL_DESIPI);

    TImpostosParceiro &parceiro = *doc.Parceiro;
    parceiro.OptanteSimples = regime == u"S"_s;
    parceiro.NaoContribuinte = false;
    parceiro.InscricaoEstadual = linha.DFIL_IE_FIL;
    parceiro.SetChaveParceiro(linha.CHAVE_FIL);
    parceiro.TipoPessoa = 1;
    parceiro.Tipo = 1;

    doc.Natureza->CalculaICMS = true;
    doc.Natureza->CodigoICMSAlternativo.clear();
    doc.Natureza->Tipo = 9;

    // The origin state carries zero rates here and the destination state one rate in all three
    // fields. The rates that differ by operation are set on the product further down.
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

    // Unlike a missing rate this does not end the run: after the warning the row keeps its old
    // figures and the next one is calculated.
    if (!doc.Valida()) {
        ExibeMensagem(u"Houve inconsistência no cálculo de impostos |FImpostos.Documento.Valida|."_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
        FImpostos.reset();
        return;
    }

    // Finds the item again after the calculation. The codes are joined without padding, which is
    // enough because the document holds a single item.
    const QString chave = filmat + codmat + codcor + codtam;
    TImpostosItemDocumento *item = doc.Itens->Add();
    item->Chave = chave;
    item->Descricao = filmat + u"/"_s + codmat;
    item->SetPrecoVenda(presim);
    // A quantity of one makes the amounts that are read back values per unit.
    item->SetQuantidadeVendida(1);
    item->ValorFrete = fresim;
    item->SetPrecoUnitarioSemVariacoes(presim);
    auto produto = std::make_unique<TImpostosProduto>();
    produto->Origem = quint8(TEnum::OrigemProduto(linha.ORIPRO.trimmed().toInt()));
    produto->BaseSTRetido = 0;
    produto->ValorSTRetido = 0;
    produto->CustoAdicional1 = 0;
    produto->CustoAdicional2 = 0;

    const quint8 tipoICMS = quint8(tipo);
    const bool substituicao = TEnum::FlagSubstituicao(linha.FLGSUB);
    const double mva = linha.PERMVA;
    TImpostosEstaduais &origem = *produto->EstaduaisOrigem;
    // Within the state the origin's internal rate applies, otherwise PERICM_FOR_DEST: a supplier
    // in SP selling to a branch in SP uses the former, to one in RJ the latter.
    origem.Aliquota = interna ? intOrig : forDest;
    origem.TipoICMS = tipoICMS;
    origem.Substituicao = substituicao;
    origem.PercentualMVA = mva;
    origem.TipoReducao = 2;
    origem.AbrangenciaReducaoST = 3;
    // The origin side gets no reduction at all; the REDICM of the row is given to the destination
    // side.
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
    destino.ICMSProprioReduzidoNoST = flag(linha.FLGRED_ICM_P_ST);
    destino.AliquotaAlternativa = 0;
    destino.AliquotaEspecialContribuinte = false;

    produto->Federais->AliquotaIPI = linha.PERIPI;
    // The item takes over the product, so `produto` is null from here on and its fields must be
    // set before this line.
    item->Produto = std::move(produto);

    // Adds context to the engine's own errors. Other exceptions pass unchanged, and the engine
    // they leave behind is released by ProcessaFila.
    try {
        FImpostos->Calcular();
    } catch (const TLojaraException &erro) {
        FImpostos.reset();
        throw TLojaraException(u"Erro ao calcular impostos: \r\n"_s + erro.Message());
    }
    // Reads the results out of the engine, so it has to come before the reset.
    AdicionaAtualizacao(chave, k);
    FImpostos.reset();
}

void TfrmAtualizaIFC::AdicionaAtualizacao(const QString &chave, const ChaveIFC &linha)
{
    // Without an engine, or without an item under this key, nothing is recorded and the row keeps
    // its figures.
    const TImpostosItemDocumento *item = FImpostos ? FImpostos->Documento->ItemPorChave(chave) : nullptr;
    if (!item)
        return;
    AtualizacaoIFC a;
    a.Chave = linha;
    a.OUTTAX = item->ValorOutrasDespesas;
    a.VLRFRE = item->ValorFrete;
    a.VLRSEG = item->ValorSeguro;
    a.BASIPI = item->BaseIPI;
    a.VLRIPI = item->ValorIPI;
    a.VLRIPIFRE = item->ValorIPIFrete;
    a.REDICM = item->PercentualReducao;
    a.BASICM = item->BaseICMS;
    a.PERICM = item->AliquotaICMS;
    a.VLRICM = item->ValorICMS;
    a.BAS_ST = item->BaseST;
    a.VLR_ST = item->ValorST;
    a.DESRAT = item->ValorDescontoAcrescimo;
    a.LUCMVA = item->PercentualMVA;
    // a row reached twice in a run is written once, with its last calculation
    const QString texto = linha.Texto();
    // Maps a key to its place in Atualizacoes, which holds because that list only grows until it
    // is cleared. Two entries with one key must not reach the same UPDATE: with several source
    // rows for a target row, PostgreSQL does not say which one it applies.
    const auto feita = atualizada_.constFind(texto);
    if (feita != atualizada_.constEnd()) {
        Atualizacoes[*feita] = a;
        return;
    }
    // The size before the append is the index the new entry is about to get.
    atualizada_.insert(texto, int(Atualizacoes.size()));
    Atualizacoes << a;
}

namespace {

// The inserted rows, each once; a row already there stays as it is.
const char *const kSqlInsereIFC = R"(INSERT INTO TT_IFC (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP)
SELECT K.FILMAT, K.CODMAT, K.CODCOR, K.CODTAM, K.FILFOR, K.CODFOR, K.UF_ORI, K.FILCMP
  FROM UNNEST(CAST(:FILMAT AS BPCHAR[]), CAST(:CODMAT AS BPCHAR[]), CAST(:CODCOR AS INTEGER[]),
              CAST(:CODTAM AS INTEGER[]), CAST(:FILFOR AS BPCHAR[]), CAST(:CODFOR AS BPCHAR[]),
              CAST(:UF_ORI AS BPCHAR[]), CAST(:FILCMP AS BPCHAR[]))
       AS K(FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP)
 WHERE NOT EXISTS (SELECT 1 FROM TT_IFC SUB
                    WHERE SUB.FILMAT = K.FILMAT AND SUB.CODMAT = K.CODMAT AND SUB.CODCOR = K.CODCOR
                      AND SUB.CODTAM = K.CODTAM AND SUB.FILFOR = K.FILFOR AND SUB.CODFOR = K.CODFOR
                      AND SUB.UF_ORI = K.UF_ORI AND SUB.FILCMP = K.FILCMP))";

// The condition of the row query that reads the inserted rows.
const char *const kSqlLinhasInseridas = R"(WHERE (IFC.FILMAT, IFC.CODMAT, IFC.CODCOR, IFC.CODTAM, IFC.FILFOR, IFC.CODFOR,
        IFC.UF_ORI, IFC.FILCMP) IN
       (SELECT * FROM UNNEST(CAST(:FILMAT AS BPCHAR[]), CAST(:CODMAT AS BPCHAR[]), CAST(:CODCOR AS INTEGER[]),
                             CAST(:CODTAM AS INTEGER[]), CAST(:FILFOR AS BPCHAR[]), CAST(:CODFOR AS BPCHAR[]),
                             CAST(:UF_ORI AS BPCHAR[]), CAST(:FILCMP AS BPCHAR[]))))";

// The figures of a batch of calculated rows, one statement.
const char *const kSqlAtualizaIFC = R"(UPDATE TT_IFC IFC
   SET OUTTAX = V.OUTTAX, VLRFRE = V.VLRFRE, VLRSEG = V.VLRSEG, BASIPI = V.BASIPI, VLRIPI = V.VLRIPI,
       VLRIPIFRE = V.VLRIPIFRE, REDICM = V.REDICM, BASICM = V.BASICM, PERICM = V.PERICM, VLRICM = V.VLRICM,
       BAS_ST = V.BAS_ST, VLR_ST = V.VLR_ST, DESRAT = V.DESRAT, LUCMVA = V.LUCMVA
  FROM UNNEST(CAST(:FILMAT AS BPCHAR[]), CAST(:CODMAT AS BPCHAR[]), CAST(:CODCOR AS INTEGER[]),
              CAST(:CODTAM AS INTEGER[]), CAST(:FILFOR AS BPCHAR[]), CAST(:CODFOR AS BPCHAR[]),
              CAST(:UF_ORI AS BPCHAR[]), CAST(:FILCMP AS BPCHAR[]),
              CAST(:OUTTAX AS NUMERIC[]), CAST(:VLRFRE AS NUMERIC[]), CAST(:VLRSEG AS NUMERIC[]),
              CAST(:BASIPI AS NUMERIC[]), CAST(:VLRIPI AS NUMERIC[]), CAST(:VLRIPIFRE AS NUMERIC[]),
              CAST(:REDICM AS NUMERIC[]), CAST(:BASICM AS NUMERIC[]), CAST(:PERICM AS NUMERIC[]),
              CAST(:VLRICM AS NUMERIC[]), CAST(:BAS_ST AS NUMERIC[]), CAST(:VLR_ST AS NUMERIC[]),
              CAST(:DESRAT AS NUMERIC[]), CAST(:LUCMVA AS NUMERIC[]))
       AS V(FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP, OUTTAX, VLRFRE, VLRSEG, BASIPI,
            VLRIPI, VLRIPIFRE, REDICM, BASICM, PERICM, VLRICM, BAS_ST, VLR_ST, DESRAT, LUCMVA)
 WHERE IFC.FILMAT = V.FILMAT AND IFC.CODMAT = V.CODMAT AND IFC.CODCOR = V.CODCOR AND IFC.CODTAM = V.CODTAM
   AND IFC.FILFOR = V.FILFOR AND IFC.CODFOR = V.CODFOR AND IFC.UF_ORI = V.UF_ORI AND IFC.FILCMP = V.FILCMP)";


// The keys' columns as array texts, bound to the statement's parameters of the same names.
void ligaChaves(Query &q, const QList<ChaveIFC> &chaves)
{
    // The arrays end up equally long, and UNNEST puts the values at the same place in each into
    // one row. Adding or reordering a key column means changing the filling below and the list of
    // names together.
    QStringList colunas[8];
    for (const ChaveIFC &k : chaves) {
        colunas[0] << k.FILMAT;
        colunas[1] << k.CODMAT;
        colunas[2] << QString::number(k.CODCOR);
        colunas[3] << QString::number(k.CODTAM);
        colunas[4] << k.FILFOR;
        colunas[5] << k.CODFOR;
        colunas[6] << k.UF_ORI;
        colunas[7] << k.FILCMP;
    }
    static const char *const nomes[] = {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR", "UF_ORI", "FILCMP"};
    for (int c = 0; c < 8; ++c)
        q.ParamByName(QString::fromLatin1(nomes[c])).SetValue(arrayTexto(colunas[c]));
}

} // namespace

// Rows per UPDATE statement: 12001 calculated rows go out as 5000, 5000 and 2001. It has to stay
// above zero, since the loop advances by it.
int TfrmAtualizaIFC::LinhasPorLote = 5000;

// The order is fixed: deletions first, or they would remove the new rows; then insertions; then
// the calculation of those; and last the figures, which need the rows to exist. It does not
// commit, leaving that to ProcessaFila.
void TfrmAtualizaIFC::ProcessaListas()
{
    Connection &db = SessionConnection();
    try {
        for (const QString &sql : std::as_const(Exclusoes))
            db.ExecuteDirect(sql);
        if (!Insercoes.isEmpty()) {
            Query insere(&db);
            insere.SQL().SetText(QString::fromUtf8(kSqlInsereIFC));
            // The statement skips keys already in the table but does not compare the new ones with
            // each other; that they are distinct rests on ChavesInseridas.
            ligaChaves(insere, Insercoes);
            insere.ExecSQL();
            // the inserted rows read in one go and calculated (their figures join Atualizacoes)
            Query *ifc = dm_->qr_IFC;
            ifc->Close();
            // The insert stores only the keys. The rates, the branch data and the simulated price
            // that the calculation needs come from the joined row query, so the new rows are read
            // back through it.
            QStringList texto{QString::fromUtf8(kSqlIFCSelecao), QString::fromUtf8(kSqlLinhasInseridas)};
            if (ifc->SQL().Lines() != texto)
                ifc->SQL().Assign(texto);
            ligaChaves(*ifc, Insercoes);
            ifc->Open();
            estendeProgresso(ifc->RecordCount());
            // Appends to Atualizacoes, so it must finish before the loop below goes through that
            // list.
            ProcessaIFC(ModoIFC::Recalcula);
            ifc->Close();
        }
        Query atualiza(&db);
        atualiza.SQL().SetText(QString::fromUtf8(kSqlAtualizaIFC));
        for (qsizetype de = 0; de < Atualizacoes.size(); de += LinhasPorLote) {
            // The last batch ends at the size of the list instead of a full batch.
            const qsizetype ate = std::min(Atualizacoes.size(), de + qsizetype(LinhasPorLote));
            QList<ChaveIFC> chaves;
            QStringList valores[14];
            for (qsizetype i = de; i < ate; ++i) {
                const AtualizacaoIFC &a = Atualizacoes.at(i);
                chaves << a.Chave;
                // The position in this array decides the parameter, so it must keep the order of
                // the names listed after the loop; a swapped pair would store figures in the wrong
                // columns without any error.
                const double v[14] = {a.OUTTAX, a.VLRFRE, a.VLRSEG, a.BASIPI, a.VLRIPI, a.VLRIPIFRE, a.REDICM,
                                      a.BASICM, a.PERICM, a.VLRICM, a.BAS_ST, a.VLR_ST, a.DESRAT, a.LUCMVA};
                for (int c = 0; c < 14; ++c)
                    valores[c] << valorSql(v[c]);
            }
            ligaChaves(atualiza, chaves);
            static const char *const nomes[] = {"OUTTAX", "VLRFRE", "VLRSEG", "BASIPI", "VLRIPI", "VLRIPIFRE", "REDICM",
                                                "BASICM", "PERICM", "VLRICM", "BAS_ST", "VLR_ST", "DESRAT", "LUCMVA"};
            for (int c = 0; c < 14; ++c)
                atualiza.ParamByName(QString::fromLatin1(nomes[c])).SetValue(arrayTexto(valores[c]));
            // Rows are matched by their full key, so figures calculated earlier in the run for a
            // row deleted above simply find nothing to update.
            atualiza.ExecSQL();
        }
    } catch (const std::exception &erro) {
        relanca(u"ProcessaListas: Erro ao processar registros de Impostos de Fornecedores Calculados.\r\n"_s, erro);
    }
}

// ---------------------------------------------------------------- the callers' protocol

void ExecutaAtualizacaoImpostosFornecedor(QWidget *dono)
{
    std::unique_ptr<TfrmAtualizaIFC> tela(new TfrmAtualizaIFC(dono));
    // Set before the dialog is shown, because the first showing reads it to decide whether to
    // start the run.
    tela->Automatico = true;
    // Counting first avoids opening a window over an empty queue. An error in this count goes to
    // the caller; once the dialog is open, ProcessaFila counts again and shows its own errors in
    // the log.
    if (tela->ContaAtualizacoesPendentes() > 0)
        ExecModal(*tela);
}
