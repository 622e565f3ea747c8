// The end of a picking or a goods checking on the picking screen: the save with its completeness
// check and the authorisation to close with differences, the states of the delivery items, the
// split of what stays to pick or is missing into new document items, the DAV's order export file,
// the redo and the cancellation, the evaluation of a checking, and the picking report.
#include "shipping/ljfsepme.h"
#include "ui_ljfsepme.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"
#include "shipping/ljrsepme.h"

#include <QAction>
#include <QFile>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kErroTransacao = u"Não foi possível completar a Transação. Erro: "_s;
constexpr int kPermissaoEncerrar = 431;
// The folder of the picking report's layouts under the report folder, and the layout menu's item.
const QString kPastaLayouts = u"SEPARACAO"_s;
const QString kItemSalvaImprime = u"SalvaeImprime1"_s;

double Numero(const Field &f) { return f.IsNull() ? 0.0 : f.AsFloat(); }
double Arredonda(double v) { return ArredondaDecimais(v, 4); }

// The folder of the picking report's layouts, for the built-in layout ("Padrão").
QString PastaLayouts(TRBPopupMenu &menu)
{
    if (Query *caminho = menu.DataSource(); caminho && !caminho->Active())
        caminho->Open();
    return menu.PastaDaEntrada(kItemSalvaImprime);
}

// Runs a step of a split; its error is kept (with the text that names the step) to be shown
// after the rollback, and passed on.
template <typename Passo>
auto RegistraErro(QStringList &erros, const QString &texto, Passo passo)
{
    try {
        return passo();
    } catch (const Exception &erro) {
        erros << texto + erro.Message();
        throw;
    }
}

// Runs the work with the lines showing every row; the filter comes back afterwards.
template <typename Trabalho>
void SemFiltro(TdmSeparacaoMer &dados, Trabalho trabalho)
{
    const bool emAberto = dados.FiltroEmAberto();
    dados.FiltraEmAberto(false);
    try {
        trabalho();
    } catch (...) {
        dados.FiltraEmAberto(emAberto);
        throw;
    }
    dados.FiltraEmAberto(emAberto);
}

}  // namespace

// ---------------------------------------------------------------- the save menu

void TfrmSeparacaoMer::MontaMenuSalvar()
{
    // "Salva" saves only; "Salva e Imprime" with "Padrão" (the built-in layout) or a layout of
    // the report folder's "SEPARACAO" saves and prints; the item chosen is ticked and stays the
    // button's way of saving.
    pmSalvar_ = new TRBPopupMenu(this);
    pmSalvar_->setObjectName(u"pmSalvar"_s);
    pmSalvar_->SetRBIniVar(u"Separacao"_s);
    pmSalvar_->SetDataSource(Dados().qrCaminhoRelatorios);
    pmSalvar_->DataField = u"RBPATH"_s;
    pmSalvar_->RBList = {kItemSalvaImprime + u'=' + kPastaLayouts};
    QAction *salva = pmSalvar_->addAction(u"Salva"_s);
    salva->setObjectName(u"Salva1"_s);
    QAction *salvaImprime = pmSalvar_->addAction(u"Salva e Imprime"_s);
    salvaImprime->setObjectName(kItemSalvaImprime);
    auto *layouts = new QMenu(u"Salva e Imprime"_s, pmSalvar_);
    layouts->setObjectName(kItemSalvaImprime + u"_itens"_s);
    salvaImprime->setMenu(layouts);
    QAction *padrao = layouts->addAction(u"Padrão"_s);
    padrao->setObjectName(u"Padrao1"_s);
    for (QAction *a : {salva, padrao})
        a->setCheckable(true);
    salva->setChecked(true);

    const auto escolhe = [this, salva, padrao](QAction *item, bool imprime, const QString &modelo) {
        ImprimeRelatorio = imprime;
        modeloRelatorio_ = modelo;
        for (QAction *a : {salva, padrao})
            a->setChecked(a == item);
        bt_SalvaClick();
    };
    connect(salva, &QAction::triggered, this, [escolhe, salva] { escolhe(salva, false, QString()); });
    connect(padrao, &QAction::triggered, this, [this, escolhe, padrao] {
        escolhe(padrao, true, PastaLayouts(*pmSalvar_));
    });
    pmSalvar_->OnRBEventItem = [escolhe](TRBMenuItem *item) { escolhe(item, true, item->Pasta + item->NomeArquivo); };
    // the layout items are listed again at each popup: the one chosen keeps its tick
    connect(pmSalvar_, &QMenu::aboutToShow, this, [this, layouts] {
        for (QAction *a : layouts->actions())
            if (auto *item = qobject_cast<TRBMenuItem *>(a))
                item->setChecked(ImprimeRelatorio && item->Pasta + item->NomeArquivo == modeloRelatorio_);
    });
    ui->btOK->setMenu(pmSalvar_);
}

// ---------------------------------------------------------------- the save

bool TfrmSeparacaoMer::SeparacaoCompleta() const
{
    // every line, whatever the filter shows: picked at least its quantity
    const Query *q = LinhasAtuais();
    const int contem = q->FieldByName(u"CONTEM"_s).Index();
    const int qtdite = q->FieldByName(u"QTDITE"_s).Index();
    for (int i = 0; i < q->RecordCount(); ++i)
        if (Arredonda(q->ValueAt(i, contem).toDouble()) < Arredonda(q->ValueAt(i, qtdite).toDouble()))
            return false;
    return true;
}

bool TfrmSeparacaoMer::ConferenciaComDiferencas() const
{
    const Query *q = LinhasAtuais();
    const int contem = q->FieldByName(u"CONTEM"_s).Index();
    const int conferido = q->FieldByName(u"CONFERIDO"_s).Index();
    for (int i = 0; i < q->RecordCount(); ++i)
        if (Arredonda(q->ValueAt(i, conferido).toDouble()) != Arredonda(q->ValueAt(i, contem).toDouble()))
            return true;
    return false;
}

bool TfrmSeparacaoMer::AutorizaEncerramento()
{
    if (PermissoesSeparador.size() >= kPermissaoEncerrar && PermissoesSeparador.at(kPermissaoEncerrar - 1) == u'S')
        return true;
    std::unique_ptr<TfrmAutoriza> proprio;
    TfrmAutoriza *dialogo = frmAutoriza;
    if (!dialogo) {
        proprio = std::make_unique<TfrmAutoriza>(this);
        dialogo = proprio.get();
    }
    return dialogo->AutorizaComPermissoes(FilialSeparador, CodigoSeparador, PermissoesSeparador, kPermissaoEncerrar,
                                          false)
           == TfrmAutoriza::Autorizado;
}

void TfrmSeparacaoMer::AtualizaContagens()
{
    std::vector<LinhaContagem> linhas;
    SemFiltro(Dados(), [&] {
        Query *q = LinhasAtuais();
        const int filvol = q->FieldByName(u"FILVOL"_s).Index();
        const int sequen = q->FieldByName(u"SEQUEN"_s).Index();
        const int refpro = q->FieldByName(u"REFPRO"_s).Index();
        const int qtdite = q->FieldByName(u"QTDITE"_s).Index();
        const int qtdfal = q->FieldByName(u"QTDFAL"_s).Index();
        for (int i = 0; i < q->RecordCount(); ++i) {
            // a product recounted on the screen keeps its cleared counts
            if (zerados_.contains(q->ValueAt(i, refpro).toString().toUpper()))
                continue;
            linhas.push_back({q->ValueAt(i, filvol).toString(), q->ValueAt(i, sequen).toString(),
                              q->ValueAt(i, qtdite).toDouble(), q->ValueAt(i, qtdfal).toDouble(), 0});
        }
    });
    Dados().LeContagens(linhas, Conferencia);
    AplicaContagens(linhas);
}

void TfrmSeparacaoMer::MarcaEstados(bool completa)
{
    Query *q = LinhasAtuais();
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        if (completa) {
            q->FieldByName(u"FLGEST"_s).SetValue(u"E"_s);
        } else {
            // the picker of the save on every line; stored only in the lines the split adds
            q->FieldByName(u"FILUSU"_s).SetValue(FilialSeparador);
            q->FieldByName(u"CODUSU"_s).SetValue(CodigoSeparador);
            const double contem = Arredonda(Numero(q->FieldByName(u"CONTEM"_s)));
            const bool separada = SeparacaoParcial ? contem > 0
                                                   : contem == Arredonda(Numero(q->FieldByName(u"QTDITE"_s)));
            if (separada)
                q->FieldByName(u"FLGEST"_s).SetValue(u"P"_s);
        }
        q->Post();
    }
}

void TfrmSeparacaoMer::bt_SalvaClick()
{
    if (!DocumentoCarregado) {
        ExibeAviso(u"Não há dado a ser salvo!"_s, QString(), true);
        return;
    }
    Query *q = LinhasAtuais();
    QString mensagem, detalhe;
    errosSeparacao_.clear();
    try {
        bool completa = false;
        if (Pendencia == 0) {
            if (Conferencia) {
                ConferenciaRevelada = true;
                MostraColunasContagem();
            }
            // what every station counted, as stored
            AtualizaContagens();
            if (!Conferencia) {
                SemFiltro(Dados(), [&] { completa = SeparacaoCompleta(); });
                if (!completa && SeparacaoParcial
                    && ExibeMensagem(u"As quantidades não conferem, deseja encerrar a NF/Pedido mesmo assim?"_s,
                                     u"Confirmação"_s, TipoMensagem::Pergunta)
                           == mb::IDYES)
                    completa = AutorizaEncerramento();
            }
        }
        if (Pendencia == 1) {
            RefazSeparacao();
            return;
        }
        if (Pendencia == 2) {
            CancelaSeparacao();
            return;
        }
        bool alterada = false;
        SemFiltro(Dados(), [&] {
            UnitOfWork unidade(Dados().Conexao());
            Dados().TravaDocumento(documento_, chavePedido_, chaveNota_, chaveReposicao_);
            // another station saved the picking since it was loaded: nothing is written
            if (!Conferencia && Dados().LinhasMudaram(documento_)) {
                alterada = true;
                return;
            }
            if (Conferencia) {
                if (ConferenciaComDiferencas())
                    mensagem = u"Conferência com diferenças!"_s;
            } else {
                MarcaEstados(completa);
                if (completa)
                    Dados().FechaItensForaDaSeparacao(documento_, chavePedido_, chaveNota_, chaveReposicao_);
                if (!completa) {
                    mensagem = u"As quantidades não conferem"_s;
                    detalhe = u"com a NF/Pedido!"_s;
                }
                if (SeparacaoParcial)
                    CriaSeparacoes();
            }
            Dados().Conexao().ApplyUpdates({q});
            unidade.Commit();
        });
        if (alterada) {
            ReabreLinhas();
            FormataCampos();
            VisibilidadeContagem();
            AjustaColunas();
            ExibeAviso(u"A NF/Pedido foi salva em outra estação depois de carregada!"_s,
                       u"Nada foi gravado. As linhas foram lidas novamente."_s, true);
            return;
        }
    } catch (const Exception &erro) {
        // rolled back: the messages come now, no transaction open
        for (const QString &m : std::as_const(errosSeparacao_))
            ExibeMensagem(m, u"Erro"_s, TipoMensagem::Erro);
        ExibeMensagem(kErroTransacao + erro.Message(), u"Erro"_s, TipoMensagem::Aviso);
        // the lines the failed save added or changed are read again: the next save starts clean
        try {
            ReabreLinhas();
            FormataCampos();
            AjustaColunas();
        } catch (const Exception &) {
        }
        return;
    }

    // after the commit: the DAV's order export file goes with every save with the right
    if (!Conferencia && SeparacaoParcial)
        ExcluiArquivoPedido();
    if (ImprimeRelatorio) {
        try {
            ImprimeSeparacao();
        } catch (const Exception &erro) {
            ExibeMensagem(erro.Message(), u"Erro"_s, TipoMensagem::Erro);
        }
    }
    if (!mensagem.isEmpty()) {
        ReabreLinhas();
        FormataCampos();
        VisibilidadeContagem();
        AjustaColunas();
        ExibeAviso(mensagem, detalhe, true);
    } else {
        DocumentoCarregado = false;
        PreparaTela();
    }
}

void TfrmSeparacaoMer::RefazSeparacao()
{
    try {
        switch (documento_) {
        case TipoDocumento::Pedido: CriaItensPedido(); break;
        case TipoDocumento::Nota: CriaItensNota(TdmSeparacaoMer::Recriacao::Sempre); break;
        case TipoDocumento::Reposicao: CriaItensReposicao(TdmSeparacaoMer::Recriacao::Sempre); break;
        case TipoDocumento::Nenhum: break;
        }
    } catch (const EDocumentoVinculado &recusa) {
        // put on a load or into a volume since it was loaded: kept as it is, the screen let go
        const auto [texto, detalhe] = TextoVinculo(recusa.vinculo);
        DocumentoCarregado = false;
        PreparaTela();
        ExibeAviso(texto, detalhe, true);
        return;
    }
    Pendencia = 0;
    zerados_.clear();
    PreparaTela();
    AtualizaPainelProduto();
}

void TfrmSeparacaoMer::CancelaSeparacao()
{
    try {
        switch (documento_) {
        case TipoDocumento::Pedido: Dados().ExcluiItensPedido(chavePedido_); break;
        case TipoDocumento::Nota: Dados().ExcluiItensNota(chaveNota_); break;
        case TipoDocumento::Reposicao: Dados().ExcluiItensReposicao(chaveReposicao_); break;
        case TipoDocumento::Nenhum: break;
        }
    } catch (const EDocumentoVinculado &recusa) {
        // put on a load or into a volume since the cancellation was asked for: the delivery
        // items stay, the request is withdrawn and the document stays loaded
        SolicitaCancelamento();
        const auto [texto, detalhe] = TextoVinculo(recusa.vinculo, true);
        ExibeAviso(texto, detalhe, true);
        return;
    } catch (const Exception &erro) {
        ExibeMensagem(kErroTransacao + erro.Message(), u"Erro"_s, TipoMensagem::Aviso);
    }
    DocumentoCarregado = false;
    PreparaTela();
}

void TfrmSeparacaoMer::ReabreLinhas()
{
    zerados_.clear();
    switch (documento_) {
    case TipoDocumento::Pedido: Dados().AbreLinhasPedido(chavePedido_, FilialTrabalho); break;
    case TipoDocumento::Nota: Dados().AbreLinhasNota(chaveNota_, FilialTrabalho); break;
    case TipoDocumento::Reposicao: Dados().AbreLinhasReposicao(chaveReposicao_, FilialTrabalho); break;
    case TipoDocumento::Nenhum: break;
    }
}

// ---------------------------------------------------------------- splits

void TfrmSeparacaoMer::CriaSeparacoes()
{
    // Notes are never picked with the partial right; only DAV and restock items are split.
    if (documento_ != TipoDocumento::Pedido && documento_ != TipoDocumento::Reposicao)
        return;
    Query *q = LinhasAtuais();
    const auto divide = [this](double quantidade) {
        return documento_ == TipoDocumento::Pedido ? DuplicaItemOrcamento(quantidade) : DuplicaItemReposicao(quantidade);
    };
    const QString campoItem = documento_ == TipoDocumento::Pedido ? u"NUMITE"_s : u"ITEIPE"_s;
    RegistraErro(errosSeparacao_, u"Erro ao criar separações!\r\n"_s, [&] {
        // a DAV's stock locked before its first split, in the order the stock routines take it
        if (documento_ == TipoDocumento::Pedido)
            Dados().TravaEstoqueDivisoes(chavePedido_);
        // the lines read, up to the first one this split added
        for (q->First(); !q->Eof() && q->FieldByName(u"IVO_DUPLICADA"_s).AsString() != u"T"_s; q->Next()) {
            const int linha = q->RecNo();
            const double quantidade = Numero(q->FieldByName(u"QTDITE"_s));
            const double contem = Numero(q->FieldByName(u"CONTEM"_s));
            const double falta = Numero(q->FieldByName(u"QTDFAL"_s));
            // what stays to pick later: a new item, its delivery item open
            if (Arredonda(contem) > 0 && Arredonda(contem + falta) < Arredonda(quantidade)) {
                const double resto = quantidade - (contem + falta);
                DuplicaLinha();
                const int item = divide(resto);
                q->Edit();
                q->FieldByName(campoItem).SetValue(item);
                q->FieldByName(u"CONTEM"_s).Clear();
                q->FieldByName(u"QTDFAL"_s).SetValue(0);
                q->FieldByName(u"FLGEST"_s).SetValue(u"A"_s);
                q->Post();
                q->SetRecNo(linha);
            }
            // what is missing: a new item, its delivery item missing and on no load
            if (Arredonda(falta) > 0) {
                if (Arredonda(falta) != Arredonda(quantidade)) {
                    q->Edit();
                    q->FieldByName(u"QTDFAL"_s).SetValue(0);
                    q->Post();
                    DuplicaLinha();
                    const int item = divide(falta);
                    q->Edit();
                    q->FieldByName(campoItem).SetValue(item);
                    q->FieldByName(u"CONTEM"_s).SetValue(0);
                    q->FieldByName(u"QTDFAL"_s).SetValue(falta);
                    q->FieldByName(u"FLGEST"_s).SetValue(u"F"_s);
                    q->FieldByName(u"FILROM"_s).Clear();
                    q->FieldByName(u"SEQROM"_s).Clear();
                    q->Post();
                } else {
                    q->Edit();
                    q->FieldByName(u"FLGEST"_s).SetValue(u"F"_s);
                    q->Post();
                }
            }
            q->SetRecNo(linha);
        }
    });
}

void TfrmSeparacaoMer::DuplicaLinha()
{
    Query *q = LinhasAtuais();
    QVariantList valores;
    for (int i = 0; i < q->FieldCount(); ++i)
        valores << q->Fields(i).Value();
    q->Append();
    for (int i = 0; i < q->FieldCount(); ++i) {
        Field &f = q->Fields(i);
        const QString nome = f.FieldName().toUpper();
        QVariant v = valores.at(i);
        const bool vazio = !v.isValid() || v.isNull() || v.toString().isEmpty();
        // keys as stored: right-aligned with blanks; the user code to the width of TT_USU's
        const int largura = nome == u"SEQIVE"_s || nome == u"SEQVOL"_s || nome == u"SEQIMP"_s ? 10
                            : nome == u"CODUSU"_s                                             ? 6
                            : nome == u"NUMIPE"_s                                             ? 8
                                                                                              : 0;
        if (nome == u"SEQUEN"_s || vazio)
            v = QVariant();   // the database numbers the new delivery item; empty is NULL
        else if (largura > 0)
            v = PreencheEsquerda(v.toString(), u' ', largura);
        if (nome == u"SIGNAT"_s)
            v = 0;
        else if (nome == u"IVO_DUPLICADA"_s)
            v = u"T"_s;
        f.SetValueOverReadOnly(v);
    }
    q->Post();
}

int TfrmSeparacaoMer::DuplicaItemOrcamento(double quantidade)
{
    return RegistraErro(errosSeparacao_, u"Erro ao duplicar TT_IOR!\r\n"_s, [&] {
        return Dados().DuplicaItemOrcamento(chavePedido_, LinhasAtuais()->FieldByName(u"NUMITE"_s).AsInteger(),
                                            quantidade);
    });
}

int TfrmSeparacaoMer::DuplicaItemReposicao(double quantidade)
{
    return RegistraErro(errosSeparacao_, u"Erro ao duplicar TT_IPE!\r\n"_s, [&] {
        return Dados().DuplicaItemReposicao(chaveReposicao_, LinhasAtuais()->FieldByName(u"ITEIPE"_s).AsInteger(),
                                            quantidade);
    });
}

void TfrmSeparacaoMer::ExcluiArquivoPedido()
{
    if (documento_ != TipoDocumento::Pedido)
        return;   // a restock order has no export file
    try {
        const QString arquivo = Dados().ArquivoPedido(chavePedido_);
        if (!arquivo.isEmpty())
            QFile::remove(MapStoredPath(arquivo));   // a file that is not there is no error
    } catch (const Exception &erro) {
        // the save is committed; the file stays for the next save
        GravaLogErro(erro.Message(), u"ExcluiArquivoPedido"_s, QString());
    }
}

// ---------------------------------------------------------------- cancel and checking

void TfrmSeparacaoMer::SolicitaCancelamento()
{
    if (!DocumentoCarregado) {
        ui->btCancela->setChecked(false);
        ExibeAviso(u"Primeiro informe a NF/Pedido!"_s, QString(), true);
        return;
    }
    if (Pendencia == 2) {
        ui->btCancela->setChecked(false);
        ui->btReconta->setEnabled(true);
        Pendencia = 0;
        AtualizaPainelProduto();
        return;
    }
    // deleting delivery items on a load or in a volume would lose that link
    if (const VinculoDocumento vinculo = Dados().Vinculos(documento_, chavePedido_, chaveNota_, chaveReposicao_);
        !vinculo.Vazio()) {
        ui->btCancela->setChecked(false);
        const auto [texto, detalhe] = TextoVinculo(vinculo, true);
        ExibeAviso(texto, detalhe, true);
        return;
    }
    ui->btCancela->setChecked(true);
    ui->btReconta->setEnabled(false);
    Pendencia = 2;
    ExibeAviso(u"Confirma cancelar esta separação?"_s, QString(), true);
}

void TfrmSeparacaoMer::AtualizaConferencia()
{
    if (!DocumentoCarregado || !Conferencia) {
        ExibeAviso(u"Não há dado a ser conferido!"_s, QString(), true);
        return;
    }
    Pendencia = 3;
    ReabreLinhas();
    FormataCampos();
    MostraColunasContagem();
    if (ConferenciaComDiferencas())
        ExibeAviso(u"Conferência com diferenças!"_s, QString(), true);
    else
        ExibeAviso(u"Conferência realizada com sucesso!"_s, QString(), false);
}

// ---------------------------------------------------------------- the report

void TfrmSeparacaoMer::ImprimeSeparacao()
{
    ReabreLinhas();
    Query *q = LinhasAtuais();
    SemFiltro(Dados(), [&] {
        // the screen stays as it is while the viewer is up
        const QList<QWidget *> controles = {ui->pnEntrada, ui->pnBotoes, ui->pgGrades, ui->dbnItens};
        for (QWidget *w : controles)
            w->setEnabled(false);
        const auto libera = qScopeGuard([&] {
            for (QWidget *w : controles)
                w->setEnabled(true);
        });
        q->First();
        const QString filpar = q->IsEmpty() ? QString() : q->FieldByName(u"FILPAR"_s).AsString();
        const QString codpar = q->IsEmpty() ? QString() : q->FieldByName(u"CODPAR"_s).AsString();
        const QString modelo = modeloRelatorio_.isEmpty() ? PastaLayouts(*pmSalvar_) : modeloRelatorio_;
        TFormRelatorio *form = nullptr;
        TFRMRELATORIOS visualizador(
            this, [q] { return static_cast<TFormRelatorio *>(new TfrmReportSeparacao(q)); }, form, u"rpSeparacao"_s,
            u"dsSeparacao"_s, modelo, QString(), filpar, codpar, QString(), QString(), QString(), false, true, QString());
        ExecModal(visualizador);
    });
}
