// The items tab of the order screen: entering an item by any code or by the grade lookup,
// filling it from the product, the supplier and the simulated taxes, the columns the user may
// change, the arithmetic that keeps quantities, values and ICMS consistent while the user
// types, deleting, marking, replicating a value to other rows, the detail panel, the history
// and the delivery-branch filter.
#include "purchasing/ljfcdped.h"
#include "ui_ljfcdped.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcref.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "purchasing/ljfcdped_comum.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljfhispro.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QObject>
#include <QSet>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVariant>
#include <QWidget>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The informational and computed columns, read-only while the item columns are locked.
const QStringList kItensSomenteLeitura = {
    u"ORDITE"_s,     u"FLGEST"_s,     u"QTDCAN"_s,    u"QTDENT"_s,     u"DESMAT"_s,     u"ESPMAT"_s,
    u"DESMEDCOM"_s,  u"DESMEDVEN"_s,  u"NOMDIV"_s,    u"NOMITDIV"_s,   u"NOMSUB"_s,     u"NOMITSUB"_s,
    u"PRECOM"_s,     u"DATCOM"_s,     u"PTOPED"_s,    u"VENDA1"_s,     u"VENDA2"_s,     u"VENDA3"_s,
    u"VENDA4"_s,     u"VENDA5"_s,     u"VENDA6"_s,    u"TOTVEN"_s,     u"MEDVEN"_s,     u"GIREST"_s,
    u"QTDMIN"_s,     u"QTDMAX"_s,     u"QTDREP"_s,    u"REFBAS"_s,     u"CODMUL"_s,     u"DESMUL"_s,
    u"NOMFOR"_s,     u"RESERV"_s,     u"SALREA"_s,    u"DOCUME"_s,     u"DOCPAG"_s,     u"PAGAMENTOS"_s,
    u"OLDNUMPED"_s,  u"OLDQTDCOM"_s,  u"TOTMTC"_s,    u"PRECOV"_s,     u"LOT_FILFOR"_s, u"LOT_CODFOR"_s,
    u"LOT_NOMFOR"_s, u"LOT_ULTNOM"_s, u"VLRFRE"_s,    u"QTDITE"_s,
};

// The columns whose value may be replicated to other rows.
const QStringList kReplicaveis = {
    u"QTDPED"_s, u"VALCON"_s, u"VLRUNI"_s, u"VLRUSD"_s, u"VLRBRU"_s, u"VLRDES"_s, u"VLRITE"_s, u"IPIITE"_s,
    u"BASICM"_s, u"ICMITE"_s, u"VLRICM"_s, u"OUTICM"_s, u"ISEICM"_s, u"FILENT"_s, u"DATREB"_s,
};

// Cells painted as the ones the user fills, and as information.
const QSet<QString> kCelulasDigitaveis = {
    u"CODBUS"_s, u"QTDPED"_s, u"VALCON"_s, u"VLRITE"_s, u"FILENT"_s, u"VLRUNI"_s,
    u"ICMITE"_s, u"BASICM"_s, u"VLRICM"_s, u"OUTICM"_s, u"ISEICM"_s, u"REFPRO"_s,
};
// Looked up after the cells the user fills, so a column in both sets would be painted as fillable.
// In the painter a read-only field gets the same background even when it is missing from this set.
const QSet<QString> kCelulasInformativas = {
    u"REFBAS"_s, u"DESMUL"_s,    u"QTDEST"_s,     u"QTDITE"_s,   u"NOMFOR"_s,   u"RESERV"_s,  u"SALREA"_s,
    u"DOCUME"_s, u"DOCPAG"_s,    u"PAGAMENTOS"_s, u"OLDNUMPED"_s, u"OLDQTDCOM"_s, u"TOTMTC"_s, u"PRECOV"_s,
};

const QString kNenhumProduto = u"Nenhum Produto foi selecionado !"_s;
const QString kNaoCompravel = u"Esse Produto não pode ser comprado nessa Filial!"_s;
// This text is also a marker. PreencheItem puts it in front of the reference that was not found,
// and trataResultadoItem tests for it with startsWith to tell "not found" from "deactivated". A
// new failure message that starts the same way would be handled as a missing grade item.
const QString kGradeNaoLocalizada = u"Grade não localizada: "_s;

// A number as the decimal text a NUMERIC column keeps: rounded to the decimals given, or
// (casas < 0) unrounded, without the binary tail of a double.
QString decimal(double valor, int casas = -1)
{
    // Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 is held as
    // 0.30000000000000004 and comes out as "0.3".
    if (casas < 0) {
        QString texto = QString::number(valor, 'g', 15);
        return texto == u"-0"_s ? u"0"_s : texto;
    }
    QString texto = QString::number(ArredondaDecimais(valor, casas), 'f', casas);
    // A small negative value can round to zero and keep its sign. With two decimals, -0.001 gives
    // "-0.00": five characters, three of them zeros, and 5 - 2 = 3, so the sign goes. "-0.50" has
    // only two zeros and keeps its sign.
    if (texto.startsWith(u'-') && QString(texto).remove(u'-').remove(u'.').count(u'0') == texto.size() - 2)
        texto.remove(0, 1);
    return texto;
}

// The number a user reads: Brazilian separators, no trailing zeros.
QString numeroTexto(double valor)
{
    return QString::number(valor, 'g', 15).replace(u'.', u',');
}

// A column the query does not have counts as empty, just as null and blanks do. A stored 0 is not
// empty: the value rules rely on that difference to decide whether a column was never filled or
// was deliberately set to zero.
bool campoVazio(const Query &q, const QString &campo)
{
    const Field *f = q.FindField(campo);
    return !f || f->IsNull() || f->AsString().trimmed().isEmpty();
}

// A column the query does not have reads as 0, so the arithmetic can run on a dataset without it.
// Use campoVazio where "empty" and "zero" must be told apart.
double num(const Query &q, const QString &campo)
{
    const Field *f = q.FindField(campo);
    return f ? f->AsFloat() : 0;
}

// The item's conversion factor to stock units: an empty or non-positive factor counts as 1,
// for the quantity and the values alike.
double fator(const Query &q)
{
    const double valcon = num(q, u"VALCON"_s);
    return valcon > 0 ? valcon : 1;
}

// A derived write: the field may be read-only on screen.
void poe(Query &q, const QString &campo, const QVariant &valor)
{
    // A column missing from the query is skipped without an error, so a misspelt name here shows
    // up only as a value that never changes.
    if (Field *f = q.FindField(campo))
        f->SetValueOverReadOnly(valor);
}

// The value goes to the field as decimal text and not as a double, so what is stored is exactly
// the rounded figure. Without casas it is written with up to fifteen significant digits.
void poeNumero(Query &q, const QString &campo, double valor, int casas = -1) { poe(q, campo, decimal(valor, casas)); }

} // namespace

// ---------------------------------------------------------------- wiring

void TfrmPedCompra::ligaItens()
{
    DBGrid *g = ui->DBGridItens;
    // the item number and its state picture stay in sight while the values scroll sideways
    g->SetFrozenColumns(2);
    // The answer is true whether or not the value was kept: DefineCampoItem shows its own errors
    // and puts the row back itself, so nothing about a refusal reaches the grid through this
    // callback.
    g->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        DefineCampoItem(campo, valor);
        return true;
    };
    g->SetEditButton(u"CODBUS"_s, [this] { CODBUSBotaoClick(); });
    g->SetEditButton(u"VLRDES"_s, [this] {
        Acao acao(*this);
        acoes_->AbrirDescontos();
    });
    // The tests run from the strongest to the weakest: frozen columns keep the grid's own colours,
    // a locked grid or a closed item greys the whole line, and only then does the kind of column
    // decide. Moving a test up or down changes which colour wins.
    g->SetOnCellColor([this](const GridCellInfo &c, GridCellColors &cores) {
        const Query &q = *dm_->Item;
        const QString campo = c.fieldName.toUpper();
        const int coluna = ui->DBGridItens->ColumnIndex(c.fieldName);
        if (coluna < ui->DBGridItens->FrozenColumns())
            return;
        // The state is taken from the line being painted. The query stands on the current item, so
        // reading FLGEST from it would paint every line by the state of that one item.
        const QString estado = c.Value(u"FLGEST"_s).toString();
        const Field *f = q.FindField(campo);
        if (!ui->DBGridItens->AllowEditing() || estado == u"E"_s || estado == u"C"_s) {
            cores.background = CorDesabilitado();
            cores.foreground = Qt::black;
        } else if (kCelulasDigitaveis.contains(campo)) {
            cores.background = CorObrigatorio();
            cores.foreground = Qt::black;
        } else if (kCelulasInformativas.contains(campo) || (f && f->ReadOnly())) {
            cores.background = CorDesabilitado();
        }
    });
    connect(ui->btIncluiItem, &QToolButton::clicked, this, [this] { btIncluiItemClick(); });
    connect(ui->btExcluiItem, &QToolButton::clicked, this, [this] { btExcluiItemClick(); });
    connect(ui->btExcluiSelecionados, &QToolButton::clicked, this, [this] { btExcluiSelecionadosClick(); });
    connect(ui->btMarcaTodos, &QToolButton::clicked, this, [this] { MarcaItens(1); });
    connect(ui->btDesmarcaTodos, &QToolButton::clicked, this, [this] { MarcaItens(0); });
    connect(ui->btInverteSelecao, &QToolButton::clicked, this, [this] { MarcaItens(2); });
    connect(ui->btZoom, &QToolButton::toggled, this, [this](bool ligado) { btZoomClick(ligado); });
    connect(ui->btHistorico, &QToolButton::clicked, this, [this] { btHistoricoClick(); });
    connect(ui->ckFiltroFilial, &QCheckBox::toggled, this, [this] { AplicaFiltroFilial(); });
    // Qt emits activated for a choice made by the user, not for an index set from code, while
    // toggled of the check box above also follows setChecked. Filling the combo from code
    // therefore does not filter the items again.
    connect(ui->cbFiltroFilial, &QComboBox::activated, this, [this] { AplicaFiltroFilial(); });

    menuReplicar_ = new QMenu(ui->bt_Replicar);
    menuReplicar_->setObjectName(u"pm_Replicar"_s);
    // AtualizaMenuReplicar finds the two entries by position, 0 for all rows and 1 for the marked
    // ones. Their texts start empty because they carry the title of the current column; an entry
    // added before them would receive the wrong text.
    QAction *todos = menuReplicar_->addAction(QString());
    todos->setObjectName(u"mi_ReplicarParaTodos"_s);
    QAction *marcados = menuReplicar_->addAction(QString());
    marcados->setObjectName(u"mi_ReplicarParaMarcados"_s);
    connect(todos, &QAction::triggered, this, [this] { Replica(true); });
    connect(marcados, &QAction::triggered, this, [this] { Replica(false); });
    connect(menuReplicar_, &QMenu::aboutToShow, this, [this] { AtualizaMenuReplicar(); });
    ui->bt_Replicar->setMenu(menuReplicar_);
    // A plain click on the button takes the narrower choice and writes to the marked rows;
    // reaching all the rows takes the menu.
    connect(ui->bt_Replicar, &QToolButton::clicked, this, [this] { Replica(false); });

    connect(dm_->Item, &Query::scrolled, this, [this] { itemLinhaMudou(); });
    connect(dm_->Item, &Query::opened, this, [this] { itemLinhaMudou(); });
    // A move to another column changes what may be replicated without any change of row, so the
    // query's signals alone would leave the button on the previous column.
    connect(g->selectionModel(), &QItemSelectionModel::currentColumnChanged, this, [this] { AtualizaMenuReplicar(); });
    // entering the grid applies the row's read-only rule; leaving it recomputes the totals
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *agora) {
        DBGrid *grade = ui->DBGridItens;
        // The open cell editor is a child of the grid and counts as inside. Going from the grid
        // into its own editor and back is thus neither an entry nor an exit, and the totals are
        // not recomputed between two cells.
        const auto dentro = [grade](QWidget *w) { return w && (w == grade || grade->isAncestorOf(w)); };
        // Leaving counts only when the focus lands on another widget of this screen. When it goes
        // to another window or to no widget at all, the item stays in edit mode and is not posted.
        if (dentro(agora) && !dentro(antes))
            AplicaSomenteLeituraItens();
        else if (dentro(antes) && !dentro(agora) && agora && isAncestorOf(agora))
            SaiGradeItens();
    });
    ui->pnlZoom->hide();
    AtualizaMenuReplicar();
}

// Keys and focus of the item grid; true when consumed.
bool TfrmPedCompra::teclaItens(QObject *objeto, QKeyEvent *tecla)
{
    if (objeto != ui->DBGridItens || tecla->modifiers() != Qt::NoModifier)
        return false;
    Query &q = *dm_->Item;
    // On a grid that may not be written the key is handed back unconsumed, so no item can be added
    // that way to a locked order.
    if (tecla->key() == Qt::Key_Insert) {
        if (ui->DBGridItens->ReadOnly() || !q.Active())
            return false;
        btIncluiItemClick();
        return true;
    }
    if (tecla->key() == Qt::Key_Down) {
        const Query &p = *dm_->Pedido;
        // In a cancelled order the Down key goes straight to the last item instead of the next
        // one. In other orders it falls through to the return at the end and keeps its usual
        // meaning.
        const bool cancelado = p.Active() && !p.IsEmpty() && p.FieldByName(u"FLGEST"_s).AsString() == u"C"_s;
        if (cancelado && q.Active() && !q.IsEmpty()) {
            q.Last();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- column locks

void TfrmPedCompra::ProtegeCamposItem(bool travar)
{
    // Unlocking clears the read-only flag of every field, also of those outside the list, while
    // locking sets it for the listed ones only. The calls do not nest: the last one wins, so a
    // method that unlocks has to lock again before it hands the row back.
    itensProtegidos_ = travar;
    Query &q = *dm_->Item;
    QSet<QString> somenteLeitura;
    for (const QString &campo : kItensSomenteLeitura)
        somenteLeitura.insert(AjustaNomeBanco(campo).toUpper());
    for (int i = 0; i < q.FieldCount(); ++i) {
        Field &f = q.Fields(i);
        f.SetReadOnly(travar && somenteLeitura.contains(f.FieldName().toUpper()));
    }
}

// ---------------------------------------------------------------- filling an item

QString TfrmPedCompra::filtroFornecedor(const QString &filmat, const QString &codmat, int codcor, int codtam) const
{
    // The two text keys are quoted and the two numeric ones are not. For FILMAT 01, CODMAT "
    // 12", colour 3 and size 4 the filter reads FILMAT = '01' AND CODMAT = '   12' AND CODCOR = 3
    // AND CODTAM = 4. CODMAT has to come with its leading blanks, as the item row keeps it.
    return u"FILMAT = '%1' AND CODMAT = '%2' AND CODCOR = %3 AND CODTAM = %4"_s.arg(filmat, codmat)
        .arg(codcor)
        .arg(codtam);
}

// Collects what is the same for all the items of the order: branches, supplier, price table and
// sales periods. The grade key is left for the caller, because PreencheItem adds the key of one
// item while LeDetalhesItens passes the keys of many beside these parameters. The supplier comes
// from the order's current row, so it must be set before items are filled.
ParametrosDetalhe TfrmPedCompra::ParametrosDetalheItem(const QDateTime &dataHora) const
{
    const TdmPedCompra &d = *dm_;
    const Query &p = *d.Pedido;
    ParametrosDetalhe detalhe;
    detalhe.codfil = FilialTrabalho;
    detalhe.filialPedido = p.FieldByName(u"CODFIL"_s).AsString();
    detalhe.filfor = p.FieldByName(u"FILFOR"_s).AsString();
    detalhe.codfor = p.FieldByName(u"CODFOR"_s).AsString();
    const Query &tabelas = *d.qr_TabPre;
    // Without a price table the two fields keep the defaults of the structure, and the detail is
    // asked for with those.
    if (tabelas.Active() && !tabelas.IsEmpty()) {
        detalhe.filpre = tabelas.FieldByName(u"CODFIL"_s).AsString();
        detalhe.codpre = tabelas.FieldByName(u"CODPRE"_s).AsInteger();
    }
    detalhe.periodos = PeriodosVendas::DoMes(dataHora);
    return detalhe;
}

// Reads the details of many references in one go before they are filled one by one. PreencheItem
// then gets a grade key from ChaveLida and turns to the lookup form only for a reference that is
// not there. EsqueceDetalhesItens drops what was read.
void TfrmPedCompra::LeDetalhesItens(const QStringList &referencias, const QDateTime &dataHora)
{
    dm_->LeDetalhesItens(dm_->ChavesGrade(referencias), ParametrosDetalheItem(dataHora), FilialTrabalho, 0);
}

void TfrmPedCompra::EsqueceDetalhesItens() { dm_->EsqueceDetalhesItens(); }

// Fills the current item row and leaves it in edit mode: posting, cancelling or deleting is up to
// the caller, normally through trataResultadoItem. There are two kinds of failure. A missing grade
// item comes back with the "not found" text and a row that is untouched or half filled; a
// deactivated product comes back with its description and a row filled to the end, ready in case
// the user wants it anyway.
TRetorno TfrmPedCompra::PreencheItem(const QString &refpro, const QString &textoBusca, const QDateTime &dataHora)
{
    TRetorno resultado;
    resultado.Sucesso = true;
    // 1. the grade key (read with the other items' when they were read at once); a reference
    // that names no grade item fills nothing
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    if (TdmPedCompra::ChaveGrade lida; dm_->ChaveLida(refpro.trimmed(), lida)) {
        filmat = lida.filmat;
        codmat = lida.codmat;
        codcor = lida.codcor;
        codtam = lida.codtam;
    } else if (!frmAchaGra || !frmAchaGra->ObtemChaveGrade(refpro.trimmed(), filmat, codmat, codcor, codtam)) {
        resultado.Sucesso = false;
        resultado.Mensagem = kGradeNaoLocalizada + refpro;
        return resultado;
    }
    // Product codes are compared as text of five places, filled with blanks on the left: "12"
    // becomes "   12". Without this the Locate on the supplier's rows and the detail query would
    // be given another code.
    codmat = PreencheEsquerda(codmat, u' ', 5);

    TdmPedCompra &d = *dm_;
    Query &q = *d.Item;
    Query &fornecedor = *d.Fornecedor;
    const Query &p = *d.Pedido;
    // 11. locked again and controls back, also on failure
    struct Retoma {
        // The destructor does the tidying, so the early returns and the exceptions below all pass
        // through it. It takes off a filter left on the supplier's rows, locks the columns and
        // gives both datasets their controls back.
        TfrmPedCompra &tela;
        Query &item, &fornecedor;
        ~Retoma()
        {
            // This may run while another exception is already on its way, and a second one leaving
            // a destructor would end the program. A failure to clear the filter is therefore
            // swallowed, and the lock and the controls still follow.
            try {
                if (fornecedor.Active() && fornecedor.Filtered()) {
                    fornecedor.SetFiltered(false);
                    fornecedor.SetFilter(QString());
                }
            } catch (...) {
            }
            // Locked before the controls return, so the grid does not come back to life with its
            // informational columns open for typing.
            tela.ProtegeCamposItem(true);
            fornecedor.EnableControls();
            item.EnableControls();
        }
    };
    q.DisableControls();
    fornecedor.DisableControls();
    // Created before the columns are unlocked, so that a failure in any later step, the unlocking
    // included, still ends with them locked.
    Retoma retoma{*this, q, fornecedor};
    ProtegeCamposItem(false);

    // 2. a new line stamped; the code and the key
    if (!q.Editing())
        q.Edit();
    // A row without NUMITE has not been stamped yet. Refilling an existing item skips this and
    // keeps its number.
    if (q.FieldByName(u"NUMITE"_s).IsNull() || q.IsEmpty())
        CompletaLinha(0);
    if (campoVazio(q, u"FLGEST"_s))
        q.FieldByName(u"FLGEST"_s).SetValue(u"A"_s);
    // The column keeps the user's own wording when there is one, for instance a supplier's code
    // that led to this reference. Otherwise it shows the grade reference itself.
    q.FieldByName(u"CODBUS"_s).SetValue(textoBusca.isEmpty() ? refpro : textoBusca);
    q.FieldByName(u"FILMAT"_s).SetValue(filmat);
    q.FieldByName(u"CODMAT"_s).SetValue(codmat);
    q.FieldByName(u"CODCOR"_s).SetValue(codcor);
    q.FieldByName(u"CODTAM"_s).SetValue(codtam);
    // Read here because the flag is set to "F" near the end. A row that arrives with "T" brings
    // its own taxes and cost, and the steps that would overwrite them are skipped for it.
    const bool sugestao = q.FieldByName(u"ICMIPI_SUG"_s).AsString() == u"T"_s;

    // 3. the supplier's taxes and standing cost percentage: its first row of the grade item
    double daccus = 0;
    if (fornecedor.Active()) {
        // A filter still on from elsewhere would hide rows from Locate, and an item the supplier
        // does have would look unknown.
        if (fornecedor.Filtered()) {
            fornecedor.SetFiltered(false);
            fornecedor.SetFilter(QString());
        }
        if (fornecedor.Locate(u"FILMAT;CODMAT;CODCOR;CODTAM"_s, {filmat, codmat, codcor, codtam})) {
            daccus = num(fornecedor, u"DACCUS"_s);
            // ValorAquisicao chooses where the taxes come from: "C" takes them from the supplier's
            // row, "S" from the simulation in the next step. With any other value neither block
            // runs and the row keeps the taxes it has.
            if (ValorAquisicao == u"C"_s && !sugestao) {
                poeNumero(q, u"IPIITE"_s, num(fornecedor, u"PERIPI"_s));
                if (!IcmsObrigatorio)
                    poeNumero(q, u"ICMITE"_s, num(fornecedor, u"PERICM"_s));
                // PERBAS is the share of the total that ICMS is charged on. An empty base means no
                // reduction, hence 100, while a stored 0 is copied as 0 and turned into 100 only
                // when regrasIcms works on the total.
                poeNumero(q, u"PERBAS"_s, campoVazio(fornecedor, u"BASICM"_s) ? 100 : num(fornecedor, u"BASICM"_s));
            }
            if (daccus != 0)
                poeNumero(q, u"VLRDES"_s, num(q, u"VLRBRU"_s) * daccus / 100, 2);
        }
    }

    // 4. the simulated taxes from the supplier's state
    if (ValorAquisicao == u"S"_s && !sugestao) {
        const Query &enderecos = *d.qrEnd;
        // Without an address row the state is passed as an empty text.
        const QString uf = enderecos.Active() && !enderecos.IsEmpty()
                               ? enderecos.FieldByName(u"SIGEST"_s).AsString().trimmed()
                               : QString();
        d.AbreSimulado(filmat, codmat, codcor, codtam, p.FieldByName(u"FILFOR"_s).AsString(),
                       p.FieldByName(u"CODFOR"_s).AsString(), FilialCompra, uf);
        const Query &s = *d.Simulado;
        if (s.IsEmpty()) {
            // No simulation for this item gives zero IPI and ICMS on a full base, so rates left
            // from a product entered earlier in the same row do not survive.
            poeNumero(q, u"IPIITE"_s, 0);
            poeNumero(q, u"ICMITE"_s, 0);
            poeNumero(q, u"PERBAS"_s, 100);
        } else {
            const double vlripi = num(s, u"VLRIPI"_s), basipi = num(s, u"BASIPI"_s);
            // The simulation gives amounts, but the item keeps a rate: an IPI of 15 on a base of
            // 150 becomes 10 percent. Both must be above 0, which also keeps a zero base out of
            // the division.
            poeNumero(q, u"IPIITE"_s, vlripi > 0 && basipi > 0 ? vlripi / basipi * 100 : 0);
            poeNumero(q, u"ICMITE"_s, num(s, u"PERICM"_s));
            // The simulation states the reduction and the item what remains of the base: a
            // reduction of 30 is kept as PERBAS 70.
            poeNumero(q, u"PERBAS"_s, 100 - num(s, u"REDICM"_s));
        }
    }

    // 6. the product's detail, its sales in the six months before the server's time the caller
    // took
    ParametrosDetalhe detalhe = ParametrosDetalheItem(dataHora);
    detalhe.filmat = filmat;
    detalhe.codmat = codmat;
    detalhe.codcor = codcor;
    detalhe.codtam = codtam;
    d.AbreDetalheItem(detalhe);
    const Query &det = *d.Detalhe;
    // By now the key and the taxes are already in the row. The "not found" prefix makes
    // trataResultadoItem cancel the change or remove the row, so this partial filling is not kept.
    if (det.IsEmpty()) {
        resultado.Sucesso = false;
        resultado.Mensagem = kGradeNaoLocalizada + refpro;
        return resultado;
    }
    // A negative SIGNAT marks the product as deactivated. There is no return here on purpose: the
    // user may still accept the item, and then it needs its cost, descriptions and factor. The
    // message holds only the description, which trataResultadoItem builds its question around.
    if (num(det, u"SIGNAT"_s) < 0) {
        resultado.Sucesso = false;
        resultado.Mensagem = det.FieldByName(u"DESMAT"_s).AsString() + u" "_s + det.FieldByName(u"ESPMAT"_s).AsString();
    }
    // the detail's column, or the one it is named by in the detail query
    const auto copia = [&q, &det](const QString &destino, const QString &origem) {
        // Maps the name asked for to the name the detail query may use instead: MINQTD is tried
        // first and QTDMIN after it. When neither column exists, the item's own column is left as
        // it was.
        static const QHash<QString, QString> outros = {
            {u"MINQTD"_s, u"QTDMIN"_s}, {u"PTOQTD"_s, u"PTOPED"_s}, {u"NOMFOR"_s, u"COM_NOMFOR"_s},
            {u"OLDQTDCOM"_s, u"QTDCOM"_s}};
        const Field *de = det.FindField(origem);
        if (!de && outros.contains(origem))
            de = det.FindField(outros.value(origem));
        if (de)
            poe(q, destino, de->Value());
    };

    // 7.
    poe(q, u"NOVO_ITEM"_s, u"T"_s);
    // Remembered so that esqueceCodigo can bring back the code of this product when a later code
    // typed over it finds nothing.
    poe(q, u"OLD_CODBUS"_s, q.FieldByName(u"CODBUS"_s).Value());
    for (const QString &campo : {u"DESMAT"_s, u"ESPMAT"_s, u"UNICOM"_s, u"UNIMEDCOM"_s, u"DESMEDCOM"_s, u"DECIMA"_s,
                                 u"NOMDIV"_s, u"NOMITDIV"_s, u"NOMSUB"_s, u"NOMITSUB"_s, u"REFPRO"_s, u"PRECOM"_s})
        copia(campo, campo);

    // 8. the cost, unless the suggestion gave it
    if (!sugestao) {
        // The amounts set here are those of one unit, and VLRITE waits until a quantity is
        // entered. With a cost of 10 and a standing percentage of 5, VLRBRU and VLRUSD become 10,
        // VLRUNI becomes 10 x 1.05 = 10.50 and VLRDES 0.50.
        const double valpro = num(det, u"VALPRO"_s);
        poeNumero(q, u"VLRUNI"_s, valpro, 4);
        poeNumero(q, u"VLRBRU"_s, valpro, 2);
        poeNumero(q, u"VLRUSD"_s, valpro, 4);
        double vlruni = ArredondaDecimais(valpro, 4);
        if (daccus != 0) {
            vlruni = ArredondaDecimais(vlruni * (daccus / 100 + 1), 4);
            poeNumero(q, u"VLRUNI"_s, vlruni, 4);
        }
        // VLRDES is the signed distance from the gross to the final value: positive for a
        // surcharge, negative for a reduction. This write replaces the one made from the
        // supplier's row in step 3, which therefore lasts only on a suggested item.
        poeNumero(q, u"VLRDES"_s, vlruni - num(q, u"VLRBRU"_s), 2);
    }

    // 9. the rest of the detail
    for (const QString &campo : {u"DATCOM"_s, u"QTDMAX"_s, u"QTDREP"_s, u"REFBAS"_s, u"CODEXT"_s, u"QTDEST"_s,
                                 u"VOLUME"_s})
        copia(campo, campo);
    copia(u"QTDMIN"_s, u"MINQTD"_s);
    copia(u"PTOPED"_s, u"PTOQTD"_s);
    poe(q, u"CODMUL"_s, 0);
    for (const QString &campo :
         {u"VENDA1"_s,    u"VENDA2"_s,    u"VENDA3"_s,  u"VENDA4"_s,   u"VENDA5"_s,     u"VENDA6"_s, u"TOTVEN"_s,
          u"MEDVEN"_s,    u"GIREST"_s,    u"NOMFOR"_s,  u"RESERV"_s,   u"SALREA"_s,     u"DOCUME"_s, u"DOCPAG"_s,
          u"OLDNUMPED"_s, u"OLDQTDCOM"_s, u"PAGAMENTOS"_s, u"PRECOV"_s, u"USALOT"_s,    u"QTDMUL"_s, u"TIPPRO"_s,
          u"PESLIQ"_s,    u"PESBRU"_s,    u"SUBFRE"_s,  u"DESFRE"_s,   u"VALEST"_s,     u"SIGNAT"_s, u"UNIVEN"_s,
          u"UNIMEDVEN"_s, u"DESMEDVEN"_s, u"VALCON"_s})
        copia(campo, campo);
    // a grade item without a factor above 0 is bought one stock unit per purchase unit
    if (num(q, u"VALCON"_s) <= 0)
        poe(q, u"VALCON"_s, u"1"_s);
    // The suggested values have been used. If the row is filled again, its taxes and cost come
    // from the supplier, the simulation and the product like those of any other item.
    poe(q, u"ICMIPI_SUG"_s, u"F"_s);

    // 10.
    CalculaQtdIte();
    return resultado;
}

// ---------------------------------------------------------------- the arithmetic

void TfrmPedCompra::CalculaQtdIte()
{
    Query &q = *dm_->Item;
    // Three purchase units with a factor of 12 make 36 stock units. An empty factor counts as 1,
    // so the two quantities are then equal.
    poeNumero(q, u"QTDITE"_s, num(q, u"QTDPED"_s) * fator(q));
}

// Mode 1 builds the total from the unit value: 3 x 10.50 with a factor of 1 gives 31.50. Mode 2
// builds it from its parts, VLRBRU + VLRDES. The caller picks the mode whose inputs are already up
// to date, because the other one would bring back an old figure. Any other mode changes nothing.
void TfrmPedCompra::CalculaVlrIte(int modo)
{
    Query &q = *dm_->Item;
    if (modo == 1)
        poeNumero(q, u"VLRITE"_s, num(q, u"QTDPED"_s) * num(q, u"VLRUNI"_s) * fator(q), 2);
    else if (modo == 2)
        poeNumero(q, u"VLRITE"_s, num(q, u"VLRDES"_s) + num(q, u"VLRBRU"_s), 2);
}

// Mode 1 starts from VLRUSD, the unit value before the discount: 3 x 10 with a factor of 1 gives
// 30.00. Mode 2 starts from the total and takes VLRDES off, so both of those must be settled
// first.
void TfrmPedCompra::CalculaVlrBru(int modo)
{
    Query &q = *dm_->Item;
    if (modo == 1)
        poeNumero(q, u"VLRBRU"_s, num(q, u"QTDPED"_s) * num(q, u"VLRUSD"_s) * fator(q), 2);
    else if (modo == 2)
        poeNumero(q, u"VLRBRU"_s, num(q, u"VLRITE"_s) - num(q, u"VLRDES"_s), 2);
}

// Keeps VLRITE = VLRBRU + VLRDES by making the discount absorb the difference. A total of 90 over
// a gross value of 100 gives -10.00.
void TfrmPedCompra::CalculaVlrDes()
{
    Query &q = *dm_->Item;
    poeNumero(q, u"VLRDES"_s, num(q, u"VLRITE"_s) - num(q, u"VLRBRU"_s), 2);
}

// Goes back from the total to one stock unit: 100 for 3 purchase units with a factor of 2 gives
// 100 / 3 / 2 = 16.6667. Four decimals are kept so that multiplying again returns to the same
// cents: 16.6667 x 6 = 100.0002, which rounds to 100.00. A quantity of 0 gives 0 instead of a
// division by zero.
void TfrmPedCompra::CalculaVlrUni()
{
    Query &q = *dm_->Item;
    const double qtdped = num(q, u"QTDPED"_s);
    poeNumero(q, u"VLRUNI"_s, qtdped == 0 ? 0 : num(q, u"VLRITE"_s) / qtdped / fator(q), 4);
}

// The same way back as CalculaVlrUni, but from the gross value, so the result leaves the discount
// out. VLRBRU has to be settled before this is called.
void TfrmPedCompra::CalculaVlrUsd()
{
    Query &q = *dm_->Item;
    const double qtdped = num(q, u"QTDPED"_s);
    poeNumero(q, u"VLRUSD"_s, qtdped == 0 ? 0 : num(q, u"VLRBRU"_s) / qtdped / fator(q), 4);
}

// May be called on a row already posted: it opens the row again and leaves it in edit mode, so the
// caller has to post. With no row to write to it does nothing.
void TfrmPedCompra::CalculaTOTMTC()
{
    Query &q = *dm_->Item;
    if (!q.Active() || (q.IsEmpty() && !q.Editing()))
        return;
    if (!q.Editing())
        q.Edit();
    poeNumero(q, u"TOTMTC"_s, num(q, u"QTDPED"_s) * num(q, u"VOLUME"_s));
}

void TfrmPedCompra::CalculaFooter()
{
    Query &q = *dm_->Item;
    double total = 0;
    if (q.Active()) {
        // Posted first so that the quantity just entered is part of the sum. This means the method
        // ends any edit in progress, and callers need to have finished their changes to the row.
        if (q.Editing())
            q.Post();
        // the rows in sight read where they stand: the cursor stays on its item, and nothing
        // that follows the current item runs for each row
        if (const Field *totmtc = q.FindField(u"TOTMTC"_s)) {
            for (int i = 0; i < q.RecordCount(); ++i) {
                const QVariant v = q.ValueAt(i, totmtc->Index());
                const double valor =
                    v.typeId() == QMetaType::QString ? v.toString().trimmed().replace(u',', u'.').toDouble() : v.toDouble();
                total += ArredondaDecimais(valor, 4);
            }
        }
    }
    // The field keeps four decimals for later use, while the footer shows the same sum with two.
    volumeTotal_ = ArredondaDecimais(total, 4);
    ui->DBGridItens->SetFooterValue(u"TOTMTC"_s, FormatFloat(u"#,##0.00"_s, volumeTotal_));
}

// ---------------------------------------------------------------- typing into the grid

void TfrmPedCompra::DefineCampoItem(const QString &campo, const QVariant &valor)
{
    // Entry point for what is typed into a cell. The order matters: snapshot of the row, typed
    // value, rules that derive the other columns, post. If the rules lead to a value that does not
    // fit, the snapshot puts the whole row back, because undoing just the typed cell would leave
    // derived values that no longer agree with it.
    Acao acao(*this);
    Query &q = *dm_->Item;
    // the row as it was before the typing, every column, for the way back
    QList<std::pair<Field *, QVariant>> linha;
    bool digitado = false;   // the typed value is in its field; what fails next is derived
    try {
        if (!q.Active())
            return;
        if (!q.Editing()) {
            if (q.IsEmpty())
                q.Append();
            else
                q.Edit();
        }
        // Calculated fields stay out of the snapshot because they are not written; they follow the
        // others.
        for (int i = 0; i < q.FieldCount(); ++i)
            if (!q.Fields(i).Calculated())
                linha.append({&q.Fields(i), q.Fields(i).Value()});
        Field &f = q.FieldByName(campo);
        // Taken before the write because two rules need it: a conversion factor that is not above
        // 0 and an ICMS rate above 100 both return to the previous value.
        const QVariant anterior = f.Value();
        f.SetValue(valor);   // read by the grid as the field reads a typed text
        digitado = true;
        // A code is not a value to derive from but a search that may fill this row, add others or
        // cancel it. CODBUSExit does its own posting, and the value rules must not run on
        // whichever row is current afterwards.
        if (campo.compare(u"CODBUS"_s, Qt::CaseInsensitive) == 0) {
            CODBUSExit();
            return;
        }
        ItemCampoAlterado(campo, anterior);
        if (q.Editing())
            q.Post();
    } catch (const EDatabaseError &e) {
        // a value the typed one leads to does not fit its column: the row goes back whole
        if (!digitado || !e.SqlState().isEmpty() || linha.isEmpty()) {
            // Reached when the typed value itself was refused, when the database answered with an
            // SQL state, or when there is no snapshot. The row is not rolled back here; the error
            // is shown as it came.
            tratarErro(e);
        } else {
            // The row is put back before the message opens, so the user reads the text with the
            // restored values already in the item.
            voltaLinhaItem(linha);
            ExibeMensagem(u"Com o valor digitado em \""_s + tituloColunaItem(campo)
                              + u"\", os valores calculados do item passariam do que suas colunas aceitam. "
                                "O item voltou aos valores que tinha."_s,
                          pedcompra::kAviso, TipoMensagem::Aviso);
        }
    } catch (const std::exception &e) {
        tratarErro(e);
    }
    ui->DBGridItens->viewport()->update();
}

// The title of an item column as the grid shows it, on one line.
QString TfrmPedCompra::tituloColunaItem(const QString &campo) const
{
    for (const GridColumn &c : ui->DBGridItens->Columns())
        if (c.fieldName.compare(campo, Qt::CaseInsensitive) == 0 && !c.title.isEmpty())
            return QString(c.title).replace(u'~', u' ');
    return campo;
}

// The item row put back as it was before a typing whose derived values were refused; the
// totals follow it again when the freight had already taken the refused values in.
void TfrmPedCompra::voltaLinhaItem(const QList<std::pair<Field *, QVariant>> &linha)
{
    Query &q = *dm_->Item;
    try {
        if (!q.Editing())
            q.Edit();
        // Only fields that differ are written, over the read-only flag, since most derived columns
        // are locked for typing.
        for (const auto &[campo, valor] : linha)
            if (!pedcompra::MesmoValor(*campo, valor))
                campo->SetValueOverReadOnly(valor);
        // a row not posted yet stays as it was being entered
        if (q.State() == DataSetState::Insert)
            return;
        q.Post();
        // The totals and the freight may already have been computed from the refused values, so
        // they are computed again from the restored row. This call can leave the row in edit mode,
        // hence the post that follows.
        aplicaFreteItem();
        if (q.Editing())
            q.Post();
        CalculaFooter();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// The rules of a changed quantity, value or ICMS column, in order. The handler's own writes go
// straight to the fields and never come back here.
void TfrmPedCompra::ItemCampoAlterado(const QString &campo, const QVariant &anterior)
{
    Query &q = *dm_->Item;
    if (!q.Active() || !q.Editing())
        return;
    pedcompra::Suspensos suspensos(q);
    const QString nome = campo.toUpper();
    const auto e = [&nome](std::initializer_list<const char *> nomes) {
        for (const char *n : nomes)
            if (AjustaNomeBanco(QString::fromLatin1(n)).toUpper() == nome)
                return true;
        return false;
    };
    Field &f = q.FieldByName(campo);

    // 1. an emptied cell is 0
    if (f.AsString().trimmed().isEmpty() && !e({"DATREB", "ICMITE", "NUMLOT"}) && !IcmsObrigatorio)
        f.SetValueOverReadOnly(f.IsNumeric() ? QVariant(u"0"_s) : QVariant(u"0"_s));

    // 2. the value rules
    if (e({"QTDPED"})) {
        // The rule applies only to a product with a purchase multiple and a quantity above 0, so
        // clearing a quantity is not questioned.
        const double qtdmul = num(q, u"QTDMUL"_s), qtdped = num(q, u"QTDPED"_s);
        // a multiple below half a hundredth has no whole hundredths: it is no multiple
        if (qtdmul >= 0.005 && qtdped > 0) {
            // Compared as whole hundredths, because the remainder of two doubles is unreliable for
            // decimal fractions. With a multiple of 2.5, a quantity of 7.5 passes (750 % 250 = 0)
            // and 8 is refused (800 % 250 = 50). The threshold of 0.005 rounds to 1 hundredth, so
            // the divisor is not 0.
            const qint64 pedido = std::llround(qtdped * 100), multiplo = std::llround(qtdmul * 100);
            if (qtdmul > qtdped || pedido % multiplo != 0) {
                ExibeMensagem(u"A quantidade inserida deve ser um número múltiplo do número: "_s + numeroTexto(qtdmul)
                                  + u"."_s,
                              pedcompra::kAviso, TipoMensagem::Aviso);
                poe(q, u"QTDPED"_s, u"0"_s);
                return;
            }
        }
        regrasQuantidade(true);
    } else if (e({"VLRUNI", "VLRBRU", "VLRDES", "VLRITE", "VLRUSD"})) {
        regrasValor(nome);
    } else if (e({"VALCON"})) {
        if (num(q, u"VALCON"_s) <= 0) {
            ExibeMensagem(u"Fator de Conversão deve ser maior que 0."_s, pedcompra::kAviso, TipoMensagem::Aviso);
            // The earlier factor comes back if it was above 0, otherwise 1. It may be text with a
            // decimal comma, so it is normalised before being read as a number.
            const double antes = anterior.toString().trimmed().replace(u',', u'.').toDouble();
            poe(q, u"VALCON"_s, antes > 0 ? decimal(antes) : u"1"_s);
        }
        // A new factor keeps the unit values and rebuilds the totals from them: 2 units at 10 with
        // the factor changed to 12 give 24 stock units and a total of 240. VLRUSD comes last
        // because it is derived from the gross value just written.
        CalculaQtdIte();
        CalculaVlrIte(1);
        CalculaVlrBru(1);
        CalculaVlrUsd();
    }

    // 3. the freight
    if (e({"VLRITE", "VLRUNI", "QTDPED", "VALCON"}))
        aplicaFreteItem();

    // 4. ICMS at most 100 %
    if (e({"ICMITE"}) && num(q, u"ICMITE"_s) > 100) {
        ExibeMensagem(u"Porcentagem de ICMS deve ser menor ou igual a 100"_s, pedcompra::kAviso, TipoMensagem::Aviso);
        // An earlier empty rate goes back as null and not as 0, so "not informed" stays distinct
        // from "zero percent". Exactly 100 is accepted.
        poe(q, u"ICMITE"_s, pedcompra::Vazio(anterior) ? QVariant() : anterior);
    }

    // 5 to 7. ICMS base, value and others
    regrasIcms(nome);

    // 8. the delivery branch
    if (campoVazio(q, u"FILENT"_s) && q.Editing()) {
        // The branch of an active delivery filter comes first and the order's own branch only
        // fills what is still empty. The other way round, a new item would drop out of the
        // filtered list as soon as it was posted.
        entregaFiltrada();
        if (campoVazio(q, u"FILENT"_s))
            poe(q, u"FILENT"_s, dm_->Pedido->FieldByName(u"CODFIL"_s).AsString());
    }

    // 9. the lot
    if (e({"NUMLOT"})) {
        // A lot belongs to a product, so without one there is nothing to choose from. The three
        // lot columns are then emptied together, so that no half of a lot key stays in the row.
        if (!campoVazio(q, u"FILMAT"_s) && !campoVazio(q, u"CODMAT"_s)) {
            acoes_->EscolheLoteItem();
        } else {
            ExibeMensagem(u"Informe um produto válido!"_s, pedcompra::kAviso, TipoMensagem::Aviso);
            for (const QString &lote : {u"FILLOT"_s, u"SEQLOT"_s, u"NUMLOT"_s})
                poe(q, lote, QVariant());
        }
    }

    // 10.
    CalculaTOTMTC();
    if (q.Editing())
        q.Post();
    CalculaFooter();
    AtualizaMenuReplicar();
}

// The values derived from a typed (or replicated) unit value, gross value, discount, total or
// unit value without discount.
void TfrmPedCompra::regrasValor(const QString &nome)
{
    Query &q = *dm_->Item;
    // Each branch holds on to what was typed and derives the rest, so the order of the calls
    // matters. With quantity 2, factor 1 and VLRDES -4, typing a unit value of 8 gives a total of
    // 16, a gross value of 16 + 4 = 20, the same VLRDES and a VLRUSD of 10.
    if (nome == u"VLRUNI"_s) {
        CalculaVlrIte(1);
        CalculaVlrBru(2);
        CalculaVlrDes();
        CalculaVlrUsd();
    } else if (nome == u"VLRBRU"_s) {
        // Noted before the calculations, which would otherwise fill the column or work from it as
        // 0 and hide that it had been empty. The same holds for the flags in the branches below.
        const bool semDesconto = campoVazio(q, u"VLRDES"_s);
        CalculaVlrIte(2);
        CalculaVlrUni();
        CalculaVlrUsd();
        if (semDesconto)
            CalculaVlrDes();
    } else if (nome == u"VLRDES"_s) {
        // A typed discount moves the total, and the gross value stays as the user left it. The
        // gross and its unit value are derived only when they were empty before.
        const bool semBruto = campoVazio(q, u"VLRBRU"_s), semUsd = campoVazio(q, u"VLRUSD"_s);
        CalculaVlrIte(2);
        CalculaVlrUni();
        if (semBruto)
            CalculaVlrBru(2);
        if (semUsd)
            CalculaVlrUsd();
    } else if (nome == u"VLRITE"_s) {
        // A typed total is kept and the discount gives way: with a gross value of 100, a total of
        // 90 sets VLRDES to -10.00, and VLRUNI follows the new total.
        const bool semBruto = campoVazio(q, u"VLRBRU"_s), semUsd = campoVazio(q, u"VLRUSD"_s);
        CalculaVlrDes();
        CalculaVlrUni();
        if (semBruto)
            CalculaVlrBru(2);
        if (semUsd)
            CalculaVlrUsd();
    } else if (nome == u"VLRUSD"_s) {
        // Works from the unit value upwards. With quantity 2, factor 1 and VLRDES -2, a typed 11
        // gives a gross value of 22, a total of 20 and a VLRUNI of 10.
        const bool semDesconto = campoVazio(q, u"VLRDES"_s);
        CalculaVlrBru(1);
        CalculaVlrIte(2);
        CalculaVlrUni();
        if (semDesconto)
            CalculaVlrDes();
    }
}

// A changed quantity: the totals rescaled when the item had one, else built from the unit
// values and the supplier's standing cost percentage.
void TfrmPedCompra::regrasQuantidade(bool)
{
    Query &q = *dm_->Item;
    const double qtdped = num(q, u"QTDPED"_s), valcon = fator(q);
    const double vlrite = num(q, u"VLRITE"_s), vlruni = num(q, u"VLRUNI"_s);
    // without a unit value the total cannot be rescaled: it is built again
    if (vlrite != 0 && vlruni != 0) {
        // Recovers how many units the old total stood for, since the old quantity has already been
        // overwritten. With a total of 20 at 10 each, n is 2; VLRBRU 22 and VLRDES -2 become 11
        // and -1 per unit, and a new quantity of 5 gives 55, -5 and 50. A quotient below 1 counts
        // as 1, which also avoids dividing by zero.
        double n = std::trunc(vlrite / vlruni);
        if (n == 0)
            n = 1;
        const double unitarioDesconto = ArredondaDecimais(num(q, u"VLRDES"_s) / n, 3);
        const double unitarioBruto = ArredondaDecimais(num(q, u"VLRBRU"_s) / n, 3);
        poeNumero(q, u"VLRDES"_s, qtdped * unitarioDesconto * valcon, 2);
        poeNumero(q, u"VLRBRU"_s, qtdped * unitarioBruto * valcon, 2);
        poeNumero(q, u"VLRITE"_s, qtdped * vlruni * valcon, 2);
        CalculaQtdIte();
        return;
    }
    // First quantity of an item, or one without a usable unit value. For a fresh item with VLRUSD
    // 10, VLRUNI 10.50 and VLRDES 0.50, a quantity of 3 gives a total of 31.50 and a gross value
    // of 30.00. The 0.50 of a single unit no longer closes that gap, so the check further down
    // sets VLRDES to 1.50.
    const bool semDesconto = campoVazio(q, u"VLRDES"_s), semUnitario = campoVazio(q, u"VLRUNI"_s);
    CalculaQtdIte();
    CalculaVlrIte(1);
    CalculaVlrBru(1);
    CalculaVlrUsd();
    if (semDesconto)
        CalculaVlrDes();
    if (semUnitario)
        CalculaVlrUni();
    // a discount kept from before that no longer joins the gross value to the total follows them
    if (std::fabs(num(q, u"VLRBRU"_s) + num(q, u"VLRDES"_s) - num(q, u"VLRITE"_s)) >= 0.005)
        CalculaVlrDes();
    poe(q, u"QTDATE"_s, q.FieldByName(u"QTDPED"_s).Value());
    // the supplier's standing cost percentage of the row's grade item
    Query &fornecedor = *dm_->Fornecedor;
    if (!fornecedor.Active() || campoVazio(q, u"FILMAT"_s))
        return;
    pedcompra::Suspensos suspensos(fornecedor);
    fornecedor.SetFilter(filtroFornecedor(q.FieldByName(u"FILMAT"_s).AsString(), q.FieldByName(u"CODMAT"_s).AsString(),
                                          q.FieldByName(u"CODCOR"_s).AsInteger(),
                                          q.FieldByName(u"CODTAM"_s).AsInteger()));
    fornecedor.SetFiltered(true);
    const bool achou = !fornecedor.IsEmpty();
    const double daccus = achou ? num(fornecedor, u"DACCUS"_s) : 0;
    // Taken off before the returns below, because the same dataset is searched elsewhere and has
    // to show all the supplier's rows again.
    fornecedor.SetFiltered(false);
    fornecedor.SetFilter(QString());
    if (!achou)
        return;
    // The supplier's percentage replaces the discount: 5 percent on a gross value of 30 gives
    // 1.50. With a percentage of 0 the discount worked out above stays, and the two calls that
    // follow still bring the total and the unit value into line with it.
    if (daccus != 0)
        poeNumero(q, u"VLRDES"_s, num(q, u"VLRBRU"_s) * daccus / 100, 2);
    CalculaVlrIte(2);
    CalculaVlrUni();
}

void TfrmPedCompra::regrasIcms(const QString &nome)
{
    Query &q = *dm_->Item;
    const auto e = [&nome](std::initializer_list<const char *> nomes) {
        for (const char *n : nomes)
            if (AjustaNomeBanco(QString::fromLatin1(n)).toUpper() == nome)
                return true;
        return false;
    };
    // a unit value, gross value, discount or unit value without discount typed changes the
    // total as much as a typed total does: the ICMS columns follow it too
    const bool total = e({"VLRITE", "QTDPED", "VALCON", "VLRUNI", "VLRBRU", "VLRDES", "VLRUSD"});
    // The columns form a chain: base, then tax, then the remainder. With PERBAS 70, a total of 200
    // and a rate of 18, BASICM is 140, VLRICM 25.2 and OUTICM 60. A change enters the chain at its
    // own column and recomputes only what comes after it, so a typed base or tax value is not
    // overwritten.
    if (total) {
        // A zero or empty share is treated as no reduction at all; otherwise the base would come
        // out as 0 and the tax with it.
        if (num(q, u"PERBAS"_s) == 0)
            poe(q, u"PERBAS"_s, u"100"_s);
        poeNumero(q, u"BASICM"_s, num(q, u"PERBAS"_s) / 100 * num(q, u"VLRITE"_s));
    }
    if (total || e({"BASICM", "ICMITE"}))
        poeNumero(q, u"VLRICM"_s, num(q, u"ICMITE"_s) / 100 * num(q, u"BASICM"_s));
    if (total || e({"BASICM", "ICMITE", "VLRICM"}))
        poeNumero(q, u"OUTICM"_s, num(q, u"VLRITE"_s) - num(q, u"BASICM"_s));
}

// Recomputes the order's freight after an item changed. It posts the row so that the order's
// calculation sees the new values, and past the first check it ends with the row in edit mode
// again, so a caller must post afterwards. An order without a freight code above 0 is left alone,
// and the row keeps the state it had.
void TfrmPedCompra::aplicaFreteItem()
{
    const Query &p = *dm_->Pedido;
    Query &q = *dm_->Item;
    if (!p.Active() || p.IsEmpty() || num(p, u"PED_CODFRE"_s) <= 0)
        return;
    if (q.Editing())
        q.Post();
    acoes_->AtualizaTotaisPedido();
    const bool calculado = acoes_->CalculaFretePedido(false, false);
    // the header's net value follows the freight the items were just given
    if (calculado)
        acoes_->AtualizaTotaisPedido();
    if (!q.Editing())
        q.Edit();
    // When no freight could be calculated, the item must not keep the share it had from an earlier
    // calculation.
    if (!calculado)
        poe(q, u"VLRFRE"_s, u"0"_s);
}

// ---------------------------------------------------------------- entering items

// The chosen grade references: the first into the current row, each further one into a new
// row at the cursor; the branch check and the deactivated question for each.
void TfrmPedCompra::incluiGrades(const QStringList &referencias, bool)
{
    Query &q = *dm_->Item;
    for (int i = 0; i < referencias.size(); ++i) {
        if (i == 0) {
            // The first reference reuses the row where the user asked for the lookup, so that row
            // is not left behind empty. A row is appended only when the order has no items yet.
            if (!q.Editing()) {
                if (q.IsEmpty())
                    q.Append();
                else
                    q.Edit();
            }
        } else {
            if (q.Editing())
                q.Post();
            q.Insert();
            // Done before the filling, while the row is in edit mode and its FILENT is still
            // empty.
            entregaFiltrada();
        }
        // The search text is passed empty because nothing was typed for these items, so CODBUS
        // shows the grade reference.
        const TRetorno r = acoes_->PreencheItem(referencias.at(i), QString(), DataHoraServidor());
        trataResultadoItem(r, true);
    }
}

void TfrmPedCompra::apagaItem(bool)
{
    Query &q = *dm_->Item;
    // A row still being inserted is not in the dataset's records yet, so cancelling is enough to
    // remove it. Delete is for a row that was already posted.
    if (q.State() == DataSetState::Insert)
        q.Cancel();
    else
        q.Delete();
}

// After an item was filled: the branch check on success; else the reference not found, or
// the deactivated product's question (when asked), No deleting the row.
void TfrmPedCompra::trataResultadoItem(const TRetorno &resultado, bool perguntaDesativado)
{
    Query &q = *dm_->Item;
    if (resultado.Sucesso) {
        // The row has been filled by now, so the check uses its key. A refused item is taken out
        // again even if the row held another product before.
        if (!ItemPodeSerComprado(q.FieldByName(u"FILMAT"_s).AsString(), q.FieldByName(u"CODMAT"_s).AsString(),
                                 q.FieldByName(u"CODCOR"_s).AsInteger(), q.FieldByName(u"CODTAM"_s).AsInteger(),
                                 FilialTrabalho, 0)) {
            ExibeMensagem(kNaoCompravel, pedcompra::kAviso, TipoMensagem::Informacao);
            apagaItem(false);
        } else if (q.Editing()) {
            q.Post();
        }
        return;
    }
    if (resultado.Mensagem.startsWith(kGradeNaoLocalizada)) {
        ExibeMensagem(resultado.Mensagem, pedcompra::kAviso, TipoMensagem::Aviso);
        if (q.State() == DataSetState::Insert || q.FieldByName(u"NOVO_ITEM"_s).AsString() != u"T"_s) {
            // Nothing was found: a row that is still new goes away, and an item that already had a
            // product only loses the change and shows its former data again.
            if (q.State() == DataSetState::Insert || campoVazio(q, u"FILMAT"_s))
                apagaItem(false);
            else
                q.Cancel();
        } else {
            q.Cancel();
        }
        return;
    }
    if (!perguntaDesativado)
        return;
    // The row is complete at this point, so Yes needs no more than a post. No removes the row
    // altogether and does not restore a product it may have held before.
    if (ExibeMensagem(u"Produto "_s + resultado.Mensagem + u" está desativado.\r\n\r\nDeseja adicioná-lo mesmo assim?"_s,
                      pedcompra::kAviso, TipoMensagem::Pergunta)
        == mb::IDYES) {
        if (q.Editing())
            q.Post();
    } else {
        apagaItem(false);
    }
}

void TfrmPedCompra::posicionaUltimoItem()
{
    Query &q = *dm_->Item;
    if (q.Editing())
        q.Post();
    if (!q.IsEmpty())
        q.Last();
    DBGrid *g = ui->DBGridItens;
    const int coluna = g->ColumnIndex(u"REFPRO"_s);
    if (coluna >= 0 && q.RecNo() > 0)
        g->setCurrentIndex(g->model()->index(g->CurrentLine(), coluna));
}

namespace {

// The multi-select grade lookup in its plain-list mode, on the order's supplier when the
// configuration filters by it.
bool selecionaGrades(Connection &conexao, const Query &pedido, QStringList &referencias)
{
    if (!frmAchaGra)
        return false;
    Query cfg(&conexao);
    cfg.SQL().SetText(u"SELECT FILTRA_FORNEC_PEDIDO FROM TT_CFG"_s);
    cfg.Open();
    // The supplier restricts the lookup only when the setting is "T". In the other cases, an empty
    // configuration table included, both keys are passed as empty text.
    const bool filtra = !cfg.IsEmpty() && cfg.FieldByName(u"FILTRA_FORNEC_PEDIDO"_s).AsString() == u"T"_s;
    const QString filfor = filtra ? pedido.FieldByName(u"FILFOR"_s).AsString() : QString();
    const QString codfor = filtra ? pedido.FieldByName(u"CODFOR"_s).AsString() : QString();
    referencias.clear();
    return frmAchaGra->SelecionaGrades(referencias, nullptr, u"1"_s, false, 0, QString(), QString(), -1, QString(),
                                       QString(), true, false, false, filfor, codfor, QString())
           && !referencias.isEmpty();
}

} // namespace

// The wholesale entry of a code on the order's supplier: 0 cancelled or nothing found; 1 the
// code named a single grade item (the code then holds its grade reference); 2 the items chosen
// by colour and size, entered here with their quantities.
int TfrmPedCompra::digitaAtacado(QString &codigo)
{
    const Query &p = *dm_->Pedido;
    QStringList linhas;
    if (!acoes_->DigitaQuantidades(codigo, p.FieldByName(u"FILFOR"_s).AsString(), p.FieldByName(u"CODFOR"_s).AsString(),
                                   p.FieldByName(u"TIPFOR"_s).AsString(), linhas))
        return 0;
    // An accepted dialog without lines means the code already named one grade item. value(0) gives
    // an empty text for an empty list, so that case needs no separate test.
    if (linhas.value(0).isEmpty())
        return 1;
    // "reference;quantity;": the first into the current row, the others into new rows at the
    // cursor; a bought item takes its quantity through the quantity rules
    Query &q = *dm_->Item;
    for (int i = 0; i < linhas.size(); ++i) {
        // "ABC;12;" splits into "ABC", "12" and an empty last part. value() is used below so that
        // a line without a quantity gives an empty text instead of an index out of range.
        const QStringList partes = linhas.at(i).split(u';');
        if (i == 0) {
            if (!q.Editing()) {
                if (q.IsEmpty())
                    q.Append();
                else
                    q.Edit();
            }
        } else {
            if (q.Editing())
                q.Post();
            q.Insert();
            entregaFiltrada();
        }
        const TRetorno r = acoes_->PreencheItem(partes.value(0).trimmed(), QString(), DataHoraServidor());
        if (r.Sucesso && ItemPodeSerComprado(q.FieldByName(u"FILMAT"_s).AsString(), q.FieldByName(u"CODMAT"_s).AsString(),
                                             q.FieldByName(u"CODCOR"_s).AsInteger(),
                                             q.FieldByName(u"CODTAM"_s).AsInteger(), FilialTrabalho, 0)) {
            Field &quantidade = q.FieldByName(u"QTDPED"_s);
            const QVariant anterior = quantidade.Value();
            quantidade.SetValueOverReadOnly(partes.value(1).trimmed().replace(u',', u'.'));
            // Runs the same rules as a typed quantity: purchase multiple, totals, freight and
            // ICMS. Without it the field would hold the number while the item's values stayed
            // those of a single unit.
            ItemCampoAlterado(u"QTDPED"_s, anterior);
            if (q.Editing())
                q.Post();
        } else {
            trataResultadoItem(r, true);
        }
    }
    return 2;
}

void TfrmPedCompra::CODBUSBotaoClick()
{
    if (ui->DBGridItens->ReadOnly())
        return;
    Acao acao(*this);
    Query &q = *dm_->Item;
    const Query &p = *dm_->Pedido;
    try {
        DataHoraServidor();
        if (DigitacaoAtacado) {
            QString filmat, codmat;
            if (!LocalizaProduto(filmat, codmat)) {
                ExibeMensagem(kNenhumProduto, pedcompra::kAviso, TipoMensagem::Informacao);
                if (q.Editing())
                    q.Cancel();
                return;
            }
            Query base(&dm_->Conexao());
            base.SQL().SetText(u"SELECT PRO.REFBAS FROM TT_PRO PRO JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND "
                               u"GRA.CODMAT = PRO.CODMAT WHERE PRO.FILMAT = :FILMAT AND PRO.CODMAT = :CODMAT"_s);
            base.ParamByName(u"FILMAT"_s).SetAsString(filmat);
            // The key is compared as stored, filled with blanks on the left to five places; the
            // bare code from the lookup could miss the product.
            base.ParamByName(u"CODMAT"_s).SetAsString(PreencheEsquerda(codmat, u' ', 5));
            base.Open();
            QString codigo = base.IsEmpty() ? QString() : base.FieldByName(u"REFBAS"_s).AsString();
            if (digitaAtacado(codigo) == 1) {
                // a deactivated product stays without the question on this path
                TRetorno r;
                IncluiItemPorCodigo(codigo, QString(), r);
                // A deactivated product is handed on as a success, so it still goes through the
                // branch check and is posted. Passing the original result without the question
                // would leave the row filled but not posted.
                trataResultadoItem(r.Sucesso || !r.Mensagem.startsWith(kGradeNaoLocalizada) ? TRetorno{true, QString()} : r,
                                   false);
            }
        } else {
            QStringList referencias;
            if (!selecionaGrades(dm_->Conexao(), p, referencias)) {
                ExibeMensagem(kNenhumProduto, pedcompra::kAviso, TipoMensagem::Informacao);
                if (q.Editing())
                    q.Cancel();
                return;
            }
            incluiGrades(referencias, true);
            renumeraItens();
        }
        posicionaUltimoItem();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// The code typed found nothing: it is forgotten, the row keeping what it had (a new row
// without a product goes).
void TfrmPedCompra::esqueceCodigo()
{
    Query &q = *dm_->Item;
    poe(q, u"CODBUS"_s, q.FieldByName(u"OLD_CODBUS"_s).Value());
    if (q.State() == DataSetState::Insert && campoVazio(q, u"FILMAT"_s))
        q.Cancel();
    else
        q.Post();
}

void TfrmPedCompra::CODBUSExit()
{
    // Called by DefineCampoItem with the typed text already in the row. An empty code opens the
    // grade lookup, wholesale entry asks for quantities by colour and size, and the remaining case
    // resolves the code to one reference. A route that enters items goes on to the renumbering at
    // the end; a code that finds nothing returns early with the old code restored.
    Query &q = *dm_->Item;
    if (ui->DBGridItens->ReadOnly() || !q.Active() || !q.Editing())
        return;
    Acao acao(*this);
    const Query &p = *dm_->Pedido;
    try {
        const QString codigo = q.FieldByName(u"CODBUS"_s).AsString().trimmed();
        if (codigo.isEmpty()) {
            QStringList referencias;
            if (!selecionaGrades(dm_->Conexao(), p, referencias)) {
                ExibeMensagem(kNenhumProduto, pedcompra::kAviso, TipoMensagem::Aviso);
                if (q.Editing())
                    q.Cancel();
            } else {
                incluiGrades(referencias, true);
            }
        } else if (DigitacaoAtacado) {
            QString codigoAtacado = codigo;
            const int atacado = digitaAtacado(codigoAtacado);
            if (atacado == 0) {
                esqueceCodigo();
                return;
            }
            if (atacado == 1) {
                TRetorno r;
                // The reference found decides the product, and the text the user typed goes along
                // to stay visible in CODBUS.
                IncluiItemPorCodigo(codigoAtacado, codigo, r);
                trataResultadoItem(r, true);
            }
        } else {
            QString referencia = codigo;
            const bool achou = frmAchaRef
                               && frmAchaRef->LocalizaReferencia(referencia, p.FieldByName(u"FILFOR"_s).AsString(),
                                                                 p.FieldByName(u"CODFOR"_s).AsString(),
                                                                 p.FieldByName(u"TIPFOR"_s).AsString());
            if (!achou) {
                esqueceCodigo();
                return;
            }
            TRetorno r;
            IncluiItemPorCodigo(referencia, codigo, r);
            trataResultadoItem(r, true);
        }
        // Further items are inserted at the cursor and not at the end, so the numbers of the rows
        // after them have to be rebuilt before the cursor moves to the last item.
        renumeraItens();
        posicionaUltimoItem();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// ---------------------------------------------------------------- buttons

void TfrmPedCompra::btIncluiItemClick()
{
    Query &q = *dm_->Item;
    try {
        if (q.Editing())
            q.Post();
        // Appended at the end of the list, unlike the items of a multiple choice, which go in at
        // the cursor. The branch follows at once, so the row fits an active delivery filter.
        q.Append();
        entregaFiltrada();
        ui->DBGridItens->setFocus();
        const int coluna = ui->DBGridItens->ColumnIndex(u"CODBUS"_s);
        if (coluna >= 0)
            ui->DBGridItens->setCurrentIndex(ui->DBGridItens->model()->index(ui->DBGridItens->CurrentLine(), coluna));
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

namespace {

// Deletes the current item with its per-item discounts and takes it out of the header's
// totals; false (nothing done) for a delivered item.
bool excluiItemAtual(TdmPedCompra &d)
{
    Query &q = *d.Item;
    if (q.FieldByName(u"FLGEST"_s).AsString() == u"E"_s)
        return false;
    // Read before the deletion: afterwards the cursor stands on another item, and that item's
    // amounts would be taken off the order.
    const double qtdped = num(q, u"QTDPED"_s), vlrite = num(q, u"VLRITE"_s), ipiite = num(q, u"IPIITE"_s),
                 vlrfre = num(q, u"VLRFRE"_s);
    const QString codfil = q.FieldByName(u"CODFIL"_s).AsString(), sequen = q.FieldByName(u"SEQUEN"_s).AsString();
    Query &descontos = *d.quDescon;
    if (descontos.Active() && !sequen.trimmed().isEmpty()) {
        // The discounts' filter is set aside because Locate must reach every discount of this
        // item, and it is put back as found. The loop deletes one match at a time until no row
        // carries the item's key any more.
        const bool filtrado = descontos.Filtered();
        const QString filtro = descontos.Filter();
        descontos.SetFiltered(false);
        while (descontos.Locate(u"CODFIL;SEQIPE"_s, {codfil, sequen}))
            descontos.Delete();
        descontos.SetFilter(filtro);
        descontos.SetFiltered(filtrado);
    }
    if (q.State() == DataSetState::Insert)
        q.Cancel();
    else
        q.Delete();
    Query &p = *d.Pedido;
    if (!p.Active() || (p.IsEmpty() && !p.Editing()))
        return true;
    if (!p.Editing())
        p.Edit();
    // Keeps the order's totals in step by subtraction instead of adding up all the items again.
    // The header stays in edit mode, so these changes are saved together with the order.
    const auto reduz = [&p](const QString &campo, double valor) {
        if (Field *f = p.FindField(campo))
            f->SetValueOverReadOnly(decimal(f->AsFloat() - valor, 2));
    };
    reduz(u"QTDTOT"_s, qtdped);
    reduz(u"VLRFRE"_s, vlrfre);
    // The item went into the total with its IPI, so it comes out the same way: 100 with 10 percent
    // takes 110.00 off VLRTOT.
    reduz(u"VLRTOT"_s, ArredondaDecimais(vlrite + vlrite * ipiite / 100, 2));
    return true;
}

const QString kItemEntregue = u"Não é possível eliminar um item já entregue."_s;

} // namespace

void TfrmPedCompra::btExcluiItemClick()
{
    Acao acao(*this);
    Query &q = *dm_->Item;
    try {
        ui->DBGridItens->setUpdatesEnabled(false);
        // Painting is switched on again by the destructor, so the returns and the errors below
        // cannot leave the grid frozen.
        struct Pinta {
            QWidget *w;
            ~Pinta() { w->setUpdatesEnabled(true); }
        } pinta{ui->DBGridItens};
        if (!q.Active() || (q.IsEmpty() && !q.Editing()))
            return;
        bool excluido = false;
        {
            // The inner block ends the suspension before the message and the renumbering, which
            // works on the dataset under a suspension of its own.
            pedcompra::Suspensos suspensos(q);
            excluido = excluiItemAtual(*dm_);
        }
        if (!excluido) {
            ExibeMensagem(kItemEntregue, pedcompra::kAviso, TipoMensagem::Informacao);
            return;
        }
        renumeraItens();
        acoes_->CalculaDescontoPedido();
        CalculaFooter();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// Every marked item deleted as the single delete does it, delivered ones kept; one
// renumbering at the end.
void TfrmPedCompra::btExcluiSelecionadosClick()
{
    Acao acao(*this);
    Query &q = *dm_->Item;
    try {
        if (!q.Active())
            return;
        if (q.Editing())
            q.Post();
        bool entregue = false, excluiu = false;
        {
            pedcompra::Suspensos suspensos(q);
            q.First();
            while (!q.Eof()) {
                // An unmarked row is stepped over. A deleted one is not: after the deletion the
                // cursor already stands on the row that follows, and another Next would skip it. A
                // delivered item stays in place, so that branch has to advance by itself.
                if (q.FieldByName(u"VIRTUAL"_s).AsString() != u"T"_s) {
                    q.Next();
                    continue;
                }
                if (excluiItemAtual(*dm_)) {
                    excluiu = true;
                } else {
                    entregue = true;
                    q.Next();
                }
            }
        }
        // Told once after the loop, however many delivered items were marked, and the other
        // deletions stand.
        if (entregue)
            ExibeMensagem(kItemEntregue, pedcompra::kAviso, TipoMensagem::Informacao);
        if (!excluiu)
            return;
        renumeraItens();
        acoes_->CalculaDescontoPedido();
        CalculaFooter();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

void TfrmPedCompra::MarcaItens(int modo)
{
    Query &q = *dm_->Item;
    try {
        if (!q.Active() || q.IsEmpty())
            return;
        if (q.Editing())
            q.Post();
        pedcompra::Suspensos suspensos(q);
        const int linha = q.RecNo();
        for (q.First(); !q.Eof(); q.Next()) {
            const bool marcado = q.FieldByName(u"VIRTUAL"_s).AsString() == u"T"_s;
            // Mode 2 inverts each row, 1 marks and any other value unmarks. Rows already in the
            // wanted state are not edited, which spares them a pointless post.
            const bool novo = modo == 2 ? !marcado : modo == 1;
            if (novo == marcado)
                continue;
            q.Edit();
            q.FieldByName(u"VIRTUAL"_s).SetValueOverReadOnly(novo ? u"T"_s : u"F"_s);
            q.Post();
        }
        q.SetRecNo(linha);
    } catch (const std::exception &e) {
        tratarErro(e);
    }
    ui->DBGridItens->viewport()->update();
}

// ---------------------------------------------------------------- detail panel and history

void TfrmPedCompra::btZoomClick(bool ligado)
{
    DBGrid *g = ui->DBGridItens;
    for (const QString &campo : {u"DESMAT"_s, u"ESPMAT"_s, u"DESMEDCOM"_s, u"NOMDIV"_s, u"NOMITDIV"_s, u"NOMSUB"_s,
                                 u"NOMITSUB"_s}) {
        const int coluna = g->ColumnIndex(campo);
        if (coluna >= 0)
            g->setColumnHidden(coluna, ligado);
    }
    // The panel must be visible before mostraZoom is called, since that method fills the list only
    // for a visible panel. The columns hidden above are the ones whose content the panel shows.
    ui->pnlZoom->setVisible(ligado);
    ui->btZoom->setToolTip(ligado ? u"Desativa exibição detalhada"_s : u"Ativa exibição detalhada"_s);
    if (ligado)
        mostraZoom();
}

void TfrmPedCompra::mostraZoom()
{
    const Query &q = *dm_->Item;
    QTreeWidget *lista = ui->lvProduto;
    const bool linha = q.Active() && (!q.IsEmpty() || q.Editing());
    // The division and subdivision names serve as headings for the item's own values in columns 3
    // and 4, and they are refreshed even while the panel is hidden. Fixed words stand in when the
    // item has none.
    if (QTreeWidgetItem *titulo = lista->headerItem(); titulo && lista->columnCount() >= 5) {
        titulo->setText(3, linha && !campoVazio(q, u"NOMDIV"_s) ? q.FieldByName(u"NOMDIV"_s).AsString() : u"Divisão"_s);
        titulo->setText(4, linha && !campoVazio(q, u"NOMSUB"_s) ? q.FieldByName(u"NOMSUB"_s).AsString()
                                                                : u"Subdivisão"_s);
    }
    if (!ui->pnlZoom->isVisible())
        return;
    lista->clear();
    if (!linha)
        return;
    QStringList textos;
    for (const QString &campo : {u"DESMAT"_s, u"ESPMAT"_s, u"DESMEDCOM"_s, u"NOMITDIV"_s, u"NOMITSUB"_s})
        textos << q.FieldByName(campo).AsString();
    // The tree takes ownership of the new line, and the clear() above deletes the one from the
    // previous item.
    lista->addTopLevelItem(new QTreeWidgetItem(textos));
}

void TfrmPedCompra::btHistoricoClick()
{
    Acao acao(*this);
    try {
        const Query &q = *dm_->Item;
        const QString referencia =
            q.Active() && !q.IsEmpty() ? q.FieldByName(u"CODBUS"_s).AsString().trimmed() : QString();
        if (!referencia.isEmpty())
            DefineReferenciaHistorico(referencia);
        // The reference is shared beyond this screen, so it is emptied on every way out. Otherwise
        // a history opened later from elsewhere could start on this item.
        struct Limpa {
            ~Limpa() { DefineReferenciaHistorico(QString()); }
        } limpa;
        if (!frmMenu)
            return;
        // a history already open is only raised: it is told the item here
        TFrmhispro *aberta = frmMenu->findChild<TFrmhispro *>();
        // The search for an open history comes before this call on purpose: afterwards a screen
        // created here would be found too, and the two cases could not be told apart.
        frmMenu->AbreTela(u"frmHisPro"_s);
        if (aberta && !referencia.isEmpty())
            aberta->LocalizaProduto(referencia);
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// ---------------------------------------------------------------- replication

void TfrmPedCompra::AtualizaMenuReplicar()
{
    DBGrid *g = ui->DBGridItens;
    const int coluna = g->currentIndex().isValid() ? g->currentIndex().column() : -1;
    const Field *f = coluna >= 0 ? g->ColumnField(coluna) : nullptr;
    // Kept in a member because Replica works from it: by the time the button acts, the focus may
    // have left the grid.
    campoReplicar_ = f ? f->FieldName().toUpper() : QString();
    bool habilita = f && kReplicaveis.contains(campoReplicar_) && coluna < g->Columns().size()
                    && !g->Columns().at(coluna).readOnly;
    QString titulo = habilita ? g->Columns().at(coluna).title : QString();
    titulo.replace(u'~', u' ');
    ui->bt_Replicar->setEnabled(habilita);
    if (!menuReplicar_)
        return;
    // Relies on the order in which ligaItens added the two actions.
    const QList<QAction *> entradas = menuReplicar_->actions();
    entradas.at(0)->setText(u"Replicar '"_s + titulo + u"' para todos"_s);
    entradas.at(1)->setText(u"Replicar '"_s + titulo + u"' para marcados"_s);
}

void TfrmPedCompra::Replica(bool todos)
{
    Acao acao(*this);
    Query &q = *dm_->Item;
    DBGrid *g = ui->DBGridItens;
    try {
        if (QWidget *foco = QApplication::focusWidget())
            foco->clearFocus();
        const QString campo = campoReplicar_;
        if (!q.Active() || q.IsEmpty() || campo.isEmpty())
            return;
        if (q.Editing())
            q.Post();
        Field &f = q.FieldByName(campo);
        // Only the types listed can be copied from row to row; a column of another type, such as
        // an integer, stops here before any row is touched.
        switch (f.DataType()) {
        case FieldType::String: case FieldType::FixedChar: case FieldType::Memo: case FieldType::Boolean:
        case FieldType::Float: case FieldType::BCD: case FieldType::Date: case FieldType::DateTime:
            break;
        default:
            ExibeMensagem(u"Este tipo de dado não pode ser replicado!"_s, pedcompra::kAviso, TipoMensagem::Aviso);
            return;
        }
        // Copied before the loop because the field follows the cursor: read inside it, each row
        // would get its own value back.
        const QVariant valor = f.Value();
        pedcompra::Suspensos suspensos(q);
        const int inicio = q.RecNo();
        for (q.First(); !q.Eof(); q.Next()) {
            if (!todos && q.FieldByName(u"VIRTUAL"_s).AsString() != u"T"_s)
                continue;
            q.Edit();
            const QVariant anterior = f.Value();
            f.SetValueOverReadOnly(valor);
            // The dependent columns are worked out from each row's own quantity, factor and base,
            // so replicating a unit value of 10 gives a total of 20 on a row with 2 units and 50
            // on one with 5, the factor being 1.
            if (campo == u"QTDPED"_s || campo == u"VALCON"_s) {
                // a quantity or a factor takes the whole chain a typed one takes
                ItemCampoAlterado(campo, anterior);
            } else if (campo == u"VLRUNI"_s || campo == u"VLRITE"_s || campo == u"VLRUSD"_s
                       || campo == u"VLRBRU"_s) {
                regrasValor(campo);
            } else if (campo == u"ICMITE"_s) {
                poeNumero(q, u"VLRICM"_s, num(q, u"ICMITE"_s) / 100 * num(q, u"BASICM"_s));
                poeNumero(q, u"OUTICM"_s, num(q, u"VLRITE"_s) - num(q, u"BASICM"_s));
            }
            if (q.Editing())
                q.Post();
        }
        q.SetRecNo(inicio);
    } catch (const std::exception &e) {
        // Only the row in hand is cancelled. Rows posted earlier in the loop keep the replicated
        // value.
        if (q.Editing())
            q.Cancel();
        tratarErro(e);
    }
    g->viewport()->update();
    g->setFocus();
}

// ---------------------------------------------------------------- row, filter, leaving

void TfrmPedCompra::AplicaSomenteLeituraItens()
{
    const Query &q = *dm_->Item;
    const Query &p = *dm_->Pedido;
    DBGrid *g = ui->DBGridItens;
    const bool linha = q.Active() && (!q.IsEmpty() || q.Editing());
    // A cancelled item is locked when SEQICO is filled; a cancelled order or a grid closed for
    // editing locks all of them. The lock is set for the whole grid, so it must be worked out
    // again whenever the current row changes.
    const bool travada = linha && !campoVazio(q, u"SEQICO"_s) && q.FieldByName(u"FLGEST"_s).AsString() == u"C"_s;
    const bool pedidoCancelado = p.Active() && !p.IsEmpty() && p.FieldByName(u"FLGEST"_s).AsString() == u"C"_s;
    g->SetReadOnly(travada || pedidoCancelado || !g->AllowEditing());
}

void TfrmPedCompra::itemLinhaMudou()
{
    // Loops that walk the items with the controls disabled would otherwise refresh the lock, the
    // panel and the menu at each step.
    if (dm_->Item->ControlsDisabled())
        return;
    AplicaSomenteLeituraItens();
    mostraZoom();
    AtualizaMenuReplicar();
}

void TfrmPedCompra::AplicaFiltroFilial()
{
    Query &q = *dm_->Item;
    const bool ligado = ui->ckFiltroFilial->isChecked();
    ui->cbFiltroFilial->setEnabled(ligado && ui->ckFiltroFilial->isEnabled());
    PintaFundo(ui->cbFiltroFilial, ligado ? CorHabilitado() : CorDesabilitado());
    try {
        // Posted before the filter changes, so that the row in hand is judged by its saved branch
        // and not left open in a list it may vanish from.
        if (q.Editing())
            q.Post();
        const QString filial = ValorComboDominio(ui->cbFiltroFilial);
        // With the box ticked but no branch chosen yet, neither block runs and the list stays as
        // it was.
        if (ligado && !filial.isEmpty()) {
            q.SetFilter(u"FILENT = '"_s + filial + u"'"_s);
            q.SetFiltered(true);
        } else if (!ligado) {
            q.SetFiltered(false);
            q.SetFilter(QString());
        }
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// Every item renumbered with the item columns unlocked, also those the delivery-branch filter
// hides (numbering only the rows in sight would give two items one number); the cursor stays
// on its item.
void TfrmPedCompra::renumeraItens()
{
    Query &q = *dm_->Item;
    if (q.Editing())
        q.Post();
    const bool filtrado = q.Filtered();
    // The position is remembered by SEQUEN and not by row number, because taking the filter off
    // and putting it back changes which row a number points to.
    const QString sequen = q.IsEmpty() ? QString() : q.FieldByName(u"SEQUEN"_s).AsString();
    ProtegeCamposItem(false);
    {
        pedcompra::Suspensos suspensos(q);
        q.SetFiltered(false);
        RenumeraLinhas(0);
        if (q.Editing())
            q.Post();
        // The filter returns before the search, so the cursor lands on the item within the list
        // the user sees.
        q.SetFiltered(filtrado);
        if (!sequen.isEmpty())
            q.Locate(u"SEQUEN"_s, sequen);
    }
    ProtegeCamposItem(true);
}

// A new row while the delivery-branch filter is on belongs to that branch (and so stays in
// sight).
void TfrmPedCompra::entregaFiltrada()
{
    Query &q = *dm_->Item;
    const QString filtro = ValorComboDominio(ui->cbFiltroFilial);
    // Fills only an empty FILENT of a row in edit mode; a branch already given to the item is not
    // replaced.
    if (q.Editing() && ui->ckFiltroFilial->isChecked() && !filtro.isEmpty() && campoVazio(q, u"FILENT"_s))
        poe(q, u"FILENT"_s, filtro);
}

void TfrmPedCompra::SaiGradeItens()
{
    Acao acao(*this);
    try {
        if (dm_->Item->Active() && dm_->Item->Editing())
            dm_->Item->Post();
        // The item is posted first so that the totals include it. They are recomputed only while
        // the order is being edited, so walking through the items of an order that is merely open
        // does not touch its header.
        if (EmEdicao)
            acoes_->AtualizaTotaisPedido();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}
