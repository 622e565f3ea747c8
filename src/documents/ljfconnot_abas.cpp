// The detail tabs of "Manutenção de Notas": their grids and viewers, the columns each tab
// shows, the cells of the items and postings the user may change and their colours, the
// instalment grid driving the cheques and postings, and the tabs' part of the load, the reset
// and the close.
#include "documents/ljfconnot.h"
#include "ui_ljfconnot.h"

#include "documents/ljdconnot.h"
#include "foundation/ljfdetreg.h"
#include "foundation/ljufnger_dicionario.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Domain lists of the tabs.
constexpr int ListaVendedor = 55;
constexpr int ListaTipoConta = 73;
// Used below with a filter on CODARQ and NOMCPO that picks the rows of one column, TRAIMP; SITIPI
// is narrowed the same way in its own list.
constexpr int ListaDominioCodigo = 156;
constexpr int ListaSituacaoIPI = 158;
constexpr int ListaEnquadramentoIPI = 161;
constexpr int ListaCEST = 164;

const QString kDesativado = u"--> Desativado"_s;

// A column of a grid: field, width in characters, title (read-only unless the grid's data says
// otherwise) and the group its title stands under.
QString Coluna(const char *campo, int largura, const char *titulo, const char *grupo = nullptr)
{
    // The parts are joined by tabs in a fixed order: Coluna("NUMITE", 4, "Item") gives NUMITE, 4,
    // Item, F. Titles are read as UTF-8 because they carry accents; field names are plain ASCII.
    QString c = QLatin1String(campo) + u'\t' + QString::number(largura) + u'\t' + QString::fromUtf8(titulo) + u"\tF"_s;
    // The group is a fifth part, left out altogether when there is none: Coluna("FILCLI", 4,
    // "Filial", "Cliente") gives FILCLI, 4, Filial, F, Cliente.
    if (grupo)
        c += u'\t' + QString::fromUtf8(grupo);
    return c;
}

// Of these columns, the cell rule in GridsDasAbas lets the user change USUVDD, CODENQ and CODCES.
// SITIPI and TRAIMP also receive lists in ItensDasAbas, but stay closed to editing, so their lists
// serve for display. The rules find columns by these field names, so a renamed field must be
// changed there too.
const QStringList kColunasItens = {
    Coluna("NUMITE", 4, "Item"), Coluna("REFPRO", 10, "Referência"), Coluna("DESMAT", 24, "Descrição"),
    Coluna("ESPMAT", 20, "Especificação"), Coluna("ITEDIV", 10, "Divisão"), Coluna("ITESUB", 10, "Subdivisão"),
    Coluna("QTDMOV", 8, "Qtde"), Coluna("VLRUNITARIO", 10, "Valor~Unitário"), Coluna("VLRITEM", 10, "Valor~Item"),
    Coluna("VLRDES", 10, "Desconto\\Acréscimo"), Coluna("USUVDD", 14, "Vendedor"),
    Coluna("CODENQ", 20, "Enquadramento Legal~do IPI"), Coluna("CODCES", 24, "CEST"),
    Coluna("SITIPI", 20, "Situação Tributária~do IPI"), Coluna("TRAIMP", 18, "Situação de~Trânsito de Importação"),
    Coluna("CFOP", 6, "CFOP"), Coluna("VINCULOS", 18, "Nota(s)~Vinculada(s)"), Coluna("DES_ICMTIP", 14, "Tipo Tributação"),
    Coluna("DES_VINCUL", 10, "Vínculo"), Coluna("DES_SITKIT", 10, "Kit"), Coluna("DES_SITMOV", 10, "Situação"),
    Coluna("DES_LANEST", 10, "Estoque"), Coluna("DES_TIP001", 12, "Tributado"), Coluna("DUMMY", 6, "Controle Interno"),
    Coluna("SEQUEN", 10, "Número Seq. Venda"), Coluna("NUMEXT", 8, "Núm.~Externo"),
    Coluna("NUMORI", 10, "Número de Origem"), Coluna("ITEORI", 6, "Item de Origem"), Coluna("COMISS", 8, "Comissão"),
    Coluna("EXPORT", 6, "Exportar?"), Coluna("FIL_NOMFIL", 16, "Filial~Produto"), Coluna("IOR_FILRES", 6, "Filial~Reserva"),
    Coluna("IOR_CODFIL", 6, "Filial do~Orçamento"), Coluna("IOR_NUMPED", 9, "Número do~orçamento"),
    Coluna("IOR_NUMITE", 6, "Item do~Orçamento"), Coluna("ORIGEM", 18, "Origem"),
    Coluna("EMBALAGEM", 10, "Embalagem~Original"), Coluna("DESMUL", 10, "Estoque~Multiplo"),
    Coluna("VEN_DATHOR", 16, "Data/Hora~Venda"), Coluna("REDITE", 8, "Base reduzida~ICMS"),
    Coluna("VLRLIQ_PROP", 10, "Valor Líquido~Proporcional"), Coluna("TAXICM", 6, "% ICMS"),
    Coluna("VLRICM", 10, "Valor~ICMS"), Coluna("TAXISS", 6, "% ISS"), Coluna("VLRISS", 10, "Valor~ISS"),
    Coluna("EMBQTD", 8, "Qtde~Original"), Coluna("QTDCONV", 8, "Qtde~Conv."), Coluna("QTDPEN", 8, "Qtde~Pendente"),
    Coluna("QTDENT", 8, "Qtde~Entregue"), Coluna("QTDDEV", 8, "Qtde~Devolvida"),
    Coluna("VLRMOV", 10, "Valor Item~não Totalizável"), Coluna("COMIND", 9, "Comissão do~ Indicador"),
    Coluna("VLRIBP", 10, "Valor do Imposto"), Coluna("PERFCPDES", 10, "% do Fundo de Pobreza~na UF de Destino"),
    Coluna("VLRICMFCP", 12, "Valor de ICMS para Fundo de~Pobreza na UF de Destino"),
    Coluna("VLRICMDES", 12, "Valor de ICMS para~UF de Destino"), Coluna("VLRICMORI", 12, "Valor de ICMS para~UF de Origem"),
    Coluna("BASICMDES", 12, "Base de ICMS na UF~de Destino (Valor Integral)"),
    Coluna("PERPARICM", 10, "% da Partilha de ICMS~para UF de Destino"),
    Coluna("ICMINTDES", 12, "Alíquota nas Operações Internas~na UF do Destinatário para Partilha"),
    Coluna("TAXICMDES", 12, "Alíquota Interestadual da~Partilha de ICMS"),
    Coluna("BAS_II", 12, "Valor da Base de Cálculo~do Imposto de Importação"),
    Coluna("VLR_II", 12, "Valor do~Imposto de Importação"), Coluna("VLRADU", 12, "Valor das~Despesas Aduaneiras"),
    Coluna("PERPISCRE", 8, "% PIS~Creditável"), Coluna("VLRPISCRE", 10, "Valor PIS~Creditável"),
    Coluna("PERCOFCRE", 8, "% COFINS~Creditável"), Coluna("VLRCOFCRE", 10, "Valor COFINS~Creditável"),
    Coluna("VLRANT", 10, "Valor Anti Dumping"), Coluna("VLR_CM", 12, "Valor para~Custo Médio Fiscal"),
    Coluna("VLRCMG", 12, "Valor para~Custo Médio Gerencial"), Coluna("DECIMP", 30, "Declaração de Importação"),
};

// The three customer columns stand together at the end because they share the group title
// "Cliente".
const QStringList kColunasCheques = {
    Coluna("STATUS", 10, "Situação"), Coluna("CODBAN", 5, "Banco"), Coluna("CODAGE", 6, "Agência"),
    Coluna("NUMCHE", 8, "Cheque"), Coluna("NUMCON", 10, "Conta"), Coluna("SERCHE", 6, "Série do Cheque"),
    Coluna("NUMDOC", 14, "Documento"), Coluna("ATU_EM", 12, "Atualizado Em"), Coluna("DATVEN", 10, "Data Vencimento"),
    Coluna("DATOPE", 10, "Data Operação"), Coluna("PAGAME", 10, "Data Pagamento"), Coluna("NUMDEP", 10, "Nº Depósito"),
    Coluna("ALINEA", 5, "Alínea"), Coluna("NUMAUT", 10, "Autorização"), Coluna("OBSERV", 20, "Observação"),
    Coluna("CODCMC", 20, "Código CMC7"), Coluna("VLRCHE", 10, "Valor Cheque"), Coluna("VLRDIF", 10, "Valor Diferença"),
    Coluna("VLRORI", 10, "Valor Origem"), Coluna("PLACAS", 8, "Placas"), Coluna("APEUSU", 10, "Usuário"),
    Coluna("DESCOB", 14, "Portador"), Coluna("FILCLI", 4, "Filial", "Cliente"), Coluna("CODCLI", 6, "Código", "Cliente"),
    Coluna("NOMCLI", 24, "Nome", "Cliente"),
};

// FATURA and FATURAR are two different columns: the colour rule reads FATURA and greys the row
// when its text is "Sim". NUMECF decides whether VLRLAN can be changed.
const QStringList kColunasLancamentos = {
    Coluna("FILCLI", 4, "Filial", "Cliente"), Coluna("CODCLI", 6, "Código", "Cliente"),
    Coluna("CLIENTE", 22, "Nome", "Cliente"), Coluna("APEUSU", 10, "Usuário"), Coluna("DATOPE", 10, "Data"),
    Coluna("VLRLAN", 10, "Valor Lançamento"), Coluna("SITUACAO", 10, "Situação"),
    Coluna("TIPCCC", 20, "Tipo Conta Corrente"), Coluna("PLACAS", 8, "Placas"), Coluna("COMPLE", 20, "Complemento"),
    Coluna("NUMDOC", 12, "Documento"), Coluna("FATURA", 6, "Faturado"), Coluna("NUMECF", 4, "ECF"),
    Coluna("FATURAR", 6, "Faturar?"),
};

// MSGLOG is stored as rich text; the box rtMsgLog shows the current row's message converted to
// plain text.
const QStringList kColunasLog = {
    Coluna("APEUSU", 12, "Usuário"), Coluna("DATOPE", 16, "Data de Alteração"), Coluna("MSGLOG", 40, "Alteração"),
    Coluna("NOMMAQ", 14, "Estação"), Coluna("NOMSIS", 14, "Módulo"), Coluna("USEROS", 12, "Usuário do SO"),
    Coluna("VERBAS", 8, "Versão da Base de Dados"), Coluna("VERSIS", 10, "Versão do Sistema"),
};

const QStringList kColunasAutorizacoes = {
    Coluna("CODAUT", 12, "Código"), Coluna("APERES", 14, "Usuário"), Coluna("DATAUT", 16, "Data"),
    Coluna("COMAUT", 40, "Complemento"),
};

// TIPOPE and DOCUME are repeated in full in the boxes rtTipope and rtDocume for the current row.
const QStringList kColunasOperacoes = {
    Coluna("NUMITE", 5, "Item"), Coluna("CUPFIS", 8, "Cupom Fiscal"), Coluna("VLROPE", 12, "Valor"),
    Coluna("TIPOPE", 20, "Tipo"), Coluna("DOCUME", 30, "Documento"), Coluna("DATOPE", 16, "Data"),
    Coluna("CLIENTE", 26, "Cliente"),
};

const QStringList kColunasVendasFaturadas = {
    Coluna("CODFIL", 5, "Filial"), Coluna("CODSER", 5, "Série"), Coluna("NUMECF", 5, "ECF"), Coluna("NUMNOT", 8, "Nota"),
    Coluna("DATHOR", 16, "Data"), Coluna("VLRNOT", 12, "Valor Total"), Coluna("DESCON", 10, "Desconto"),
    Coluna("VLRLIQ", 12, "Valor Líquido"),
};

const QStringList kColunasCartas = {
    Coluna("CODFIL", 5, "Filial"), Coluna("SEQUEN", 10, "Código Carta"), Coluna("DATINC", 16, "Data Inclusão"),
    Coluna("SEFAZ", 14, "Indicador~Destinatário"), Coluna("TEXTOC", 40, "Texto Carta"),
    Coluna("DATREG", 16, "Data~Recepção SEFAZ"), Coluna("PROTOC", 16, "Protocolo SEFAZ"),
};

// The rows of a domain list as a grid combo's items (text, code).
QList<QPair<QString, QVariant>> ItensDominio(int lista, const QString &filtro = QString())
{
    // The domain lists are delivered by filling a combo, so a temporary one that is never shown
    // takes the rows, and their texts and codes are copied out before it is destroyed. Being a
    // widget, it needs the application object and the GUI thread.
    QComboBox combo;
    PreencheComboDominioFiltro(&combo, lista, filtro);
    QList<QPair<QString, QVariant>> itens;
    for (int i = 0; i < combo.count(); ++i)
        itens.append({combo.itemText(i), combo.itemData(i)});
    return itens;
}

// Keeps a read-only text box showing a column of the dataset's current row (rich text as text).
void MostraCampo(QPlainTextEdit *caixa, Query *dados, const QString &campo, bool rico)
{
    // Everything is captured by value because the lambda runs on later signals, long after this
    // function has returned.
    auto mostra = [caixa, dados, campo, rico] {
        // A closed or empty dataset, or one without this column, gives an empty text, so the box
        // is cleared instead of keeping the text of an earlier document.
        const Field *f = dados->Active() && !dados->IsEmpty() ? dados->FindField(campo) : nullptr;
        QString texto = f ? f->AsString() : QString();
        if (rico)
            texto = ConverteRTFTexto(texto).replace(u"\r\n"_s, u"\n"_s);
        // Trimming affects the display alone: the box is read-only and nothing is written back to
        // the dataset.
        caixa->setPlainText(texto.trimmed());
    };
    // The box is the context object of the connections, so they end when it is destroyed. Nothing
    // is shown at the time of connecting; the first text comes with the first of these signals.
    for (auto sinal : {&Query::opened, &Query::closed, &Query::scrolled, &Query::rowsChanged})
        QObject::connect(dados, sinal, caixa, mostra);
    QObject::connect(dados, &Query::recordChanged, caixa, mostra);
    caixa->setReadOnly(true);
}

// Common setup of the tabs' grids. Passing false for somenteLeitura opens the grid as a whole, and
// a cell rule must then say which cells accept changes. Rows cannot be inserted or deleted from
// the grid itself; the salespeople, for instance, have buttons for that.
void PreparaGrid(DBGrid *grid, Query *dados, const QStringList &colunas, bool somenteLeitura = true)
{
    grid->SetDataSet(dados);
    grid->SetSelected(colunas);
    grid->SetTitleLines(2);
    grid->SetReadOnly(somenteLeitura);
    grid->SetAllowInsert(false);
    grid->SetAllowDelete(false);
    grid->SetSortOnTitleClick(false);
    // the columns follow each opening of the dataset (its fields are made anew)
    QObject::connect(dados, &Query::opened, grid, [grid] { grid->RefreshColumns(); });
}

// Blank text counts as empty, but a zero does not: its text is "0". A posting with NUMECF 0 is
// therefore treated as having an ECF.
bool Vazio(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

} // namespace

// ---------------------------------------------------------------- creation

void TFrmConNot::GridsDasAbas()
{
    // Meant to run once per screen, from AoCriar: the connections below use lambdas, so a second
    // call would add them again and, for example, one double click would open the cheque's detail
    // twice.
    TDmConsultaNota &dm = Dados();
    PreparaGrid(ui->dbgItens, dm.qrDin_Itens, kColunasItens, false);
    // No columns are named for the instalments, unlike the other grids; AbreParcelas refreshes
    // this grid again after the keys have been hidden.
    PreparaGrid(ui->dbgParcelas, dm.qrDin_Parcelas, {});
    PreparaGrid(ui->dbgCheques, dm.qrCheques, kColunasCheques);
    PreparaGrid(ui->dbgLancamentos, dm.qrLanca, kColunasLancamentos, false);
    PreparaGrid(ui->dbgLog, dm.qr_Log, kColunasLog);
    PreparaGrid(ui->dbgAutorizacoes, dm.qr_Aut, kColunasAutorizacoes);
    PreparaGrid(ui->dbgOperacoes, dm.qr_Ope, kColunasOperacoes);
    // Starts read-only; HabilitaEdicao opens it when the configuration and the user's permission
    // allow. The names for CHAVE come from the list set in ItensDasAbas.
    PreparaGrid(ui->dbgVendedores, dm.qrVendedores, {Coluna("CHAVE", 20, "Vendedor")});
    PreparaGrid(ui->dbgVendasFaturadas, dm.qrVendasFaturadas, kColunasVendasFaturadas);
    PreparaGrid(ui->dbgCartas, dm.qrCartaConsulta, kColunasCartas);
    // Only the dataset is attached here; the panel is configured at each load by
    // PreenchePainelPersonalizado.
    ui->rvpPersonalizado->SetDataSet(dm.qrNotaTP);

    MostraCampo(ui->rtVinculos, dm.qrDin_Itens, u"VINCULOS"_s, false);
    MostraCampo(ui->rtMsgLog, dm.qr_Log, u"MSGLOG"_s, true);
    MostraCampo(ui->rtDocume, dm.qr_Ope, u"DOCUME"_s, false);
    MostraCampo(ui->rtTipope, dm.qr_Ope, u"TIPOPE"_s, false);
    MostraCampo(ui->rtTextoCarta, dm.qrCartaConsulta, u"TEXTOC"_s, true);

    // The items: the salesperson, the IPI legal framework and the CEST through their lists, only
    // while the document can be saved; the CEST only for an item with an NCM.
    const auto ncm = [](const GridCellInfo &c) { return !Vazio(c.Value(u"CODNCM"_s)); };
    // The rule reads the state of btOk each time it is asked, so enabling or disabling the save
    // opens or closes the cells without registering anything again.
    ui->dbgItens->SetOnCellEditable([this, ncm](const GridCellInfo &c) {
        if (!ui->btOk->isEnabled())
            return false;
        // The same permission governs the salespeople tab in HabilitaEdicao and the colour rule
        // below; the three tests have to stay in step.
        if (c.fieldName == u"USUVDD"_s)
            return TemPermissao(260);
        if (c.fieldName == u"CODCES"_s)
            return ncm(c);
        // Every other column is refused here, which is what keeps this grid closed although it was
        // prepared as not read-only.
        return c.fieldName == u"CODENQ"_s;
    });
    // Mirrors the editing rule above, so a change in one needs the same change in the other. A
    // cell whose condition fails falls through to the disabled colour: USUVDD without the
    // permission, or CODCES on an item without an NCM.
    ui->dbgItens->SetOnCellColor([this, ncm](const GridCellInfo &c, GridCellColors &cores) {
        const bool aberto = ui->btOk->isEnabled();
        if (c.fieldName == u"USUVDD"_s && aberto && TemPermissao(260))
            cores.background = CorObrigatorio();
        else if (c.fieldName == u"CODENQ"_s && aberto)
            cores.background = CorObrigatorio();
        else if (c.fieldName == u"CODCES"_s && aberto && ncm(c))
            cores.background = CorHabilitado();
        else
            cores.background = CorDesabilitado();
    });
    // The CEST list of an item offers the codes valid for any NCM or for a prefix of its own.
    ui->dbgItens->SetComboEditorItems(u"CODCES"_s, [this](int linha) {
        // The row comes from the grid, not from the dataset's current record. A blank NCM gives an
        // empty list, in line with the editing rule that refuses the CEST for such an item.
        const QString codigo = ui->dbgItens->LineValue(linha, u"CODNCM"_s).toString().trimmed();
        if (codigo.isEmpty())
            return QList<QPair<QString, QVariant>>();
        // The item's code is on the left of LIKE and the table's on the right, so the table may
        // hold prefixes: for an item with 12345678, rows with 1234 or 12345678 match, a row with
        // 1235 does not, and a row with * always does.
        return ItensDominio(ListaCEST, u"CXN.CODNCM = '*' OR "_s + QuotedStr(codigo) + u" LIKE CXN.CODNCM||'%' "_s);
    });

    // The postings: what the current posting leaves changeable, the value only with an ECF.
    ui->dbgLancamentos->SetOnCellEditable([](const GridCellInfo &c) {
        // This rule restricts VLRLAN alone; for the other columns it answers true and leaves the
        // decision to the ReadOnly state of the field.
        return c.fieldName != u"VLRLAN"_s || !Vazio(c.Value(u"NUMECF"_s));
    });
    ui->dbgLancamentos->SetOnCellColor([this](const GridCellInfo &c, GridCellColors &cores) {
        // ReadOnly belongs to the field, not to a row, so it reflects the dataset's present state
        // for every row painted, while c.Value below reads the row of the cell. A column without a
        // field is coloured as disabled.
        const Field *f = Dados().qrLanca->FindField(c.fieldName);
        const bool editavel = f && !f->ReadOnly();
        if (!editavel)
            cores.background = CorDesabilitado();
        else if (c.fieldName == u"NUMDOC"_s || c.fieldName == u"TIPCCC"_s)
            cores.background = CorObrigatorio();
        else
            cores.background = CorHabilitado();
        // This test and the next come last on purpose of order: they override the colour chosen
        // above, so VLRLAN without an ECF is grey even when its field is open.
        if (c.fieldName == u"VLRLAN"_s && Vazio(c.Value(u"NUMECF"_s)))
            cores.background = CorDesabilitado();
        // Compares the text "Sim", so it depends on the query delivering FATURA as that word; it
        // greys all the cells of the row.
        if (c.Value(u"FATURA"_s).toString() == u"Sim"_s)
            cores.background = CorDesabilitado();
    });

    // The instalment grid drives the cheques and the postings; a double click shows the cheque.
    connect(dm.qrDin_Parcelas, &Query::scrolled, this, [this] {
        // Opening and filling the dataset can also move its current row. The two flags ignore
        // those moves, since the load calls MudancaParcela itself at its own place. Going through
        // the extension lets an installed replacement see the change as well.
        if (carregado_ && !carregando_)
            extensao_->MudancaParcela(*this);
    });
    connect(ui->dbgParcelas, &QAbstractItemView::doubleClicked, this, [this] { DetalheCheque(); });

    connect(ui->btIncluiVendedor, &QPushButton::clicked, this, [this] { btIncluiVendedorClick(); });
    connect(ui->btExcluiVendedor, &QPushButton::clicked, this, [this] { btExcluiVendedorClick(); });
    connect(ui->btIncluiCarta, &QPushButton::clicked, this, [this] { btIncluiCartaClick(); });
    connect(ui->btImprimeCarta, &QPushButton::clicked, this, [this] { btImprimeCartaClick(); });
}

void TFrmConNot::ItensDasAbas()
{
    // Read once and given to both grids, so the items and the salespeople tab offer the same
    // people under the same codes.
    const auto vendedores = ItensDominio(ListaVendedor);
    ui->dbgItens->SetComboColumn(u"USUVDD"_s, vendedores);
    ui->dbgVendedores->SetComboColumn(u"CHAVE"_s, vendedores);
    ui->dbgItens->SetComboColumn(u"SITIPI"_s,
                                 ItensDominio(ListaSituacaoIPI, u"CODARQ = 'IVE' AND NOMCPO = 'SITIPI'"_s));
    ui->dbgItens->SetComboColumn(u"CODENQ"_s, ItensDominio(ListaEnquadramentoIPI));
    // The whole list, so a stored code can be shown whatever the item's NCM; the editor of a cell
    // gets the narrower list built in GridsDasAbas.
    ui->dbgItens->SetComboColumn(u"CODCES"_s, ItensDominio(ListaCEST));
    ui->dbgItens->SetComboColumn(u"TRAIMP"_s,
                                 ItensDominio(ListaDominioCodigo, u"CODARQ = 'IVE' AND NOMCPO = 'TRAIMP'"_s));
}

void TExtensaoConNot::AoCriar(TFrmConNot &t)
{
    // The screen's private methods are reachable here because this class is its friend. Friendship
    // is not inherited, so a derived extension that still wants the grids and the menu has to call
    // this base version.
    t.GridsDasAbas();
    t.ui->dbgLancamentos->SetComboColumn(u"TIPCCC"_s, ItensDominio(ListaTipoConta));
    t.MontaMenuGravacao();
}

void TExtensaoConNot::AoMostrar(TFrmConNot &t) { t.ItensDasAbas(); }

// ---------------------------------------------------------------- load

void TExtensaoConNot::CarregaItens(TFrmConNot &t)
{
    // The number from KitEscolhido (0, 1 or 2) is cast straight to EscolhaKit, so the values of
    // that enumeration must keep the same order as the choices on the screen.
    TDmConsultaNota &dm = t.Dados();
    dm.MontaItens(static_cast<EscolhaKit>(t.KitEscolhido()));
    // Has to follow MontaItens, because the fields are made anew at each opening and formats set
    // earlier would be lost. Both calls stand outside the try, so a failure to load the items
    // reaches the caller.
    dm.FormataItens();
    // The related billing document named in the observation, once: a text already there (from
    // an earlier save) is not added again. The change waits in the header for the next save.
    try {
        const QString texto = dm.TextoNotaRelacionada();
        if (texto.isEmpty())
            return;
        Query &venda = *dm.Venda;
        // The field holds rich text; the search is made on its plain text, where formatting codes
        // cannot split or hide the sentence being looked for.
        const QString observacao = ConverteRTFTexto(venda.FieldByName(u"OBSERV"_s).AsString());
        if (observacao.contains(texto))
            return;
        // A blank observation is replaced by the new text; otherwise the text goes on a line of
        // its own below it.
        QString novo = observacao.trimmed().isEmpty() ? texto : observacao;
        if (!observacao.trimmed().isEmpty()) {
            // One closing line break is removed so that no blank line is left between the two:
            // "Entregar" followed by a line break, plus "X", becomes "Entregar" and "X" on
            // consecutive lines.
            if (novo.endsWith(u"\r\n"_s))
                novo.chop(2);
            novo += u'\n' + texto;
        }
        // The header must be in edit state before the field is assigned. It is not posted here.
        venda.Edit();
        venda.FieldByName(u"OBSERV"_s).SetAsString(TextoParaRTF(novo));
        // The observation on screen was set from the old value, so it is shown again after the
        // change.
        t.MostraObservacoes();
    } catch (const std::exception &) {
        // the observation stays as stored
    }
}

void TExtensaoConNot::AbreParcelas(TFrmConNot &t)
{
    TDmConsultaNota &dm = t.Dados();
    // Without the data dictionary the instalments stay closed and the rest of the load goes on;
    // MudancaParcela and DetalheCheque check for a closed dataset. Other exceptions are not caught
    // here.
    try {
        dm.AbreParcelas();
    } catch (const EDicionarioIndisponivel &) {
        dm.qrDin_Parcelas->Close();
    }
    t.ui->dbgParcelas->RefreshColumns();   // the keys hidden after the opening
    dm.AbreOperacoes();
    // Without the configuration the dataset is not opened, and HabilitaEdicao keeps the tab's
    // buttons disabled.
    if (t.MultiplosVendedores)
        dm.AbreVendedores();
}

void TExtensaoConNot::AbrePersonalizados(TFrmConNot &t) { t.Dados().AbrePersonalizados(); }

void TExtensaoConNot::AbreVendasFaturadas(TFrmConNot &t) { t.Dados().AbreVendasFaturadas(); }

void TExtensaoConNot::PreenchePainelPersonalizado(TFrmConNot &t)
{
    // Depends on AbrePersonalizados having run earlier in the load, since the panel is configured
    // over the dataset of the custom fields.
    ConfiguraPainelRegistro(u"PVEN"_s, *t.ui->rvpPersonalizado, *t.Dados().qrNotaTP, u"CODFIL,SEQUEN,"_s);
}

// The screen's method of the same name does the work. Calling that one directly would bypass an
// installed extension, which is why the scroll handler comes through here.
void TExtensaoConNot::MudancaParcela(TFrmConNot &t) { t.MudancaParcela(); }

void TExtensaoConNot::AbreHistorico(TFrmConNot &t)
{
    t.Dados().AbreLog();
    t.Dados().MontaAutorizacoes();
}

void TExtensaoConNot::AbreCartas(TFrmConNot &t) { t.Dados().AbreCartas(); }

void TExtensaoConNot::HabilitaEdicao(TFrmConNot &t)
{
    // Both are needed: the configuration that turns the tab on and the permission to change
    // salespeople. If either is absent, the buttons are disabled and the grid is read-only.
    const bool vendedores = t.MultiplosVendedores && TemPermissao(260);
    for (QWidget *w : {static_cast<QWidget *>(t.ui->btIncluiVendedor), static_cast<QWidget *>(t.ui->btExcluiVendedor)})
        w->setEnabled(vendedores);
    t.ui->dbgVendedores->SetReadOnly(!vendedores);
    t.ui->dbgItens->show();
    t.ui->dbgParcelas->show();
    // Cell colours depend on btOk and on field states, which can change without any row changing,
    // so the two grids are repainted explicitly. update() only queues the paint, so it uses the
    // state found when control returns to the event loop.
    for (DBGrid *g : {t.ui->dbgItens, t.ui->dbgLancamentos})
        g->viewport()->update();
}

// ---------------------------------------------------------------- instalments

void TFrmConNot::MudancaParcela()
{
    // Without a current instalment there is nothing to filter by, and the page shown before stays
    // in place.
    TDmConsultaNota &dm = Dados();
    if (!dm.qrDin_Parcelas->Active() || dm.qrDin_Parcelas->IsEmpty())
        return;
    try {
        // FiltraParcela narrows the detail data to the current instalment and tells which kind it
        // has: true brings up the cheques page, false the postings page.
        const bool cheque = dm.FiltraParcela();
        ui->pgDetalheParcela->setCurrentWidget(cheque ? ui->Cheques : ui->ContaCorrente);
        // The colours of the postings follow the fields' ReadOnly state, which may differ for the
        // posting now current.
        ui->dbgLancamentos->viewport()->update();
    } catch (const std::exception &erro) {
        // The error is shown here instead of being passed on, because this method runs from a
        // signal handler and Qt does not support exceptions leaving one.
        ExibeMensagem(u"Erro filtrando dados: "_s + ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
    }
}

void TFrmConNot::DetalheCheque()
{
    TDmConsultaNota &dm = Dados();
    if (!dm.qrDin_Parcelas->Active() || dm.qrDin_Parcelas->IsEmpty())
        return;
    // Works on the current instalment, not on the row reported by the double click. A false result
    // means that it was not paid by cheque, and the user is told so.
    if (!dm.AbreDetalheCheque()) {
        ExibeMensagem(u"Meio de Pagamento não é cheque!"_s, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    ExibeDetalheRegistro(dm.qrDetalheCheque, u"Detalhes do Cheque"_s, false, this);
}

// ---------------------------------------------------------------- reset and close

void TExtensaoConNot::Limpa(TFrmConNot &t)
{
    TDmConsultaNota &dm = t.Dados();
    for (Query *q : {dm.qrDin_Parcelas, dm.qr_Ope, dm.qrVendedores, dm.qr_Log, dm.qr_Aut, dm.qrVendasFaturadas}) {
        // Pending changes are dropped before closing, so none is left to be applied later. Closing
        // also emits the signal that empties the text boxes tied to the log and the card
        // operations.
        q->CancelUpdates();
        q->Close();
    }
}

void TExtensaoConNot::Fecha(TFrmConNot &t)
{
    TDmConsultaNota &dm = t.Dados();
    // Adds the cheque's detail and the custom fields to the datasets that Limpa closes. After a
    // reset several of these are already closed, so both calls below must also be harmless on a
    // closed dataset.
    for (Query *q : {dm.qrDin_Parcelas, dm.qr_Ope, dm.qrVendedores, dm.qrDetalheCheque, dm.qrNotaTP, dm.qr_Log,
                     dm.qr_Aut, dm.qrVendasFaturadas}) {
        q->CancelUpdates();
        q->Close();
    }
}
