// TfrmProduto: the tax page. The product's ICMS per state (qrIUF, one row per branch state and
// regime made by the load), its ISS per branch city (qrIMU, editable only for a service), its
// ICMS and IPI per supplier and state of origin (qrIFO), and the NCM tax model: loaded into the
// product on screen (mode 2, into the caches) or copied in the database to every other product
// of the NCM after the model's save (mode 1, one unit of work). Everything else here changes
// cached rows only; the product save writes them.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "products/ljdcdpro.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QItemSelectionModel>
#include <QList>
#include <QMenu>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;
const QString kNaoExclui = u"Não é possível excluir esse registro."_s;
const QString kReplicarTipo = u"Este tipo de dado não pode ser replicado"_s;
const QString kRetem = u"Retém - Produto Substituto é somente para produtos importados ou de fabricação própria"_s;
const QString kSemProdutor = u"Produtor não informado."_s;
// Shown when the NCM has a row in TT_NCM but that row names no product. An NCM with no row at all
// ends AplicaModeloNCM without a message.
const QString kSemModelo = u"Não existe um modelo padrão de impostos para esse NCM.\r\nImpostos não serão atualizados."_s;
const QString kCarregaModelo =
    u"Existem um modelo padrão de impostos para esse NCM. Deseja carregar os impostos para o produto?"_s;
// Put before the error text by both failure paths of aplicaModeloNoBanco.
const QString kErroImpostos = u"Erro ao atualizar impostos.\n\r"_s;
const QString kSemPermissao =
    u"Usuário sem permissão \"379 - Definir modelo de impostos por NCM\""_s;

// Colours of the tax grids' cells, from the application's palette as it stands when painting.
QColor Cor(QPalette::ColorRole papel) { return QApplication::palette().color(papel); }

using Itens = QList<QPair<QString, QVariant>>;
// Pairs each text shown with the value stored. The values stay strings, "0" and not 0, because the
// fields these lists feed hold character codes.
Itens Fixos(std::initializer_list<std::pair<const char16_t *, const char16_t *>> lista)
{
    Itens r;
    for (const auto &[texto, valor] : lista)
        r.append({QString::fromUtf16(texto), QString::fromUtf16(valor)});
    return r;
}
// Shared by the state grid's SUBTRI and the supplier grid's ICMTIP. copiaIUFparaIFO copies one
// field into the other unchanged, so both must keep the same codes.
const Itens kSituacoes = Fixos({{u"Tributado", u"0"}, {u"Não tributado", u"1"}, {u"Isento", u"2"},
                                {u"Substituído", u"3"}, {u"Isento no Estado", u"4"}});

// The state grid's columns: field, width, title ("~" breaks the line), read-only, group.
const QStringList kColunasIUF{
    u"VIRTUAL\t7\tReplicar\tF"_s,
    u"ESTADO\t4\tUF\tF"_s,
    u"ESPECIAL\t7\tEspecial\tT"_s,
    u"RESICM\t10\tAlíquota~do ICMS\tF\tTributação"_s,
    u"SUBTRI\t14\tSituação~Tributária\tF\tTributação"_s,
    u"CALSUB\t24\tProduto~Substituído\tF\tTributação"_s,
    u"REDESP\t10\tAlíquotas~(Esp.)\tF\tTributação"_s,
    u"ICMSRE\t10\t% Redução~Interno\tF\t% Redução Base ICMS"_s,
    u"REDUC1\t12\t% Redução~Interestadual 7%\tF\t% Redução Base ICMS"_s,
    u"REDUC2\t12\t% Redução~Interestadual 12%\tF\t% Redução Base ICMS"_s,
    u"REDSIM\t12\t% Redução para Base ~ST Simples\tF\t% Redução Base ICMS"_s,
    u"FLGRED\t24\tRegra para Redução de Alíquota\tF\t% Redução Base ICMS"_s,
    u"REDINT\t18\t% Redução de ICMS para~Operações Interestaduais com este Destino\tF\t% Redução Base ICMS"_s,
    u"MVAVEN\t10\tMVA~Interno (*)\tF\t% MVA"_s,
    u"MVAC04\t12\tMVA~Interestadual 4% (*)\tF\t% MVA"_s,
    u"MVAC07\t12\tMVA~Interestadual 7% (*)\tF\t% MVA"_s,
    u"MVAC12\t12\tMVA~Interestadual 12% (*)\tF\t% MVA"_s,
    u"CODCFP\t10\tCFOP~por Produto\tF"_s,
    u"REDUME\t10\t% Retenção~(M.E.)\tF"_s,
    u"PERSRV\t12\t% Serviço Regime ~Especial 80/20\tF"_s,
    u"INSAGR\t12\tInsumo Agropecuário ~Deduzido\tF"_s,
    u"ICMISE\t12\tIsentar ICMS p/ ~Formação de Preço\tF"_s,
    u"REGESPIMP\t12\tRegime Especial ~ p/ Importação\tF"_s,
    u"REDICM\t16\tReduz base de ~ ICMS no cálculo do ~ valor de ICMS próprio\tF"_s,
    u"PERFCP\t12\t% Fundo de~Combate à Pobreza\tF"_s,
};
// The percentages typed into the state and supplier grids: none negative; the ICMS rates, the
// reductions and the poverty fund's share up to 100 (a margin or an IPI rate may pass it).
struct Percentual {
    // The field name in upper case. PercentualDe compares it exactly, so its callers pass the
    // column name through toUpper first.
    const char *campo;
    const char16_t *titulo;
    // True adds the upper limit of 100 to the check. With false, a margin of 140 is not stopped by
    // that limit.
    bool ateCem;
    bool icms;   // an ICMS rate: the cost grid's warning
};
// REDUC1, REDUC2 and REDUME are percentages too, but they are chosen from combo lists and so do
// not pass through this table.
const Percentual kPercentuaisIUF[] = {
    {"REDSIM", u"% Redução para Base ST Simples", true, false},
    {"REDINT", u"% Redução de ICMS para Operações Interestaduais com este Destino", true, false},
    {"MVAVEN", u"MVA Interno (*)", false, false},
    {"MVAC04", u"MVA Interestadual 4% (*)", false, false},
    {"MVAC07", u"MVA Interestadual 7% (*)", false, false},
    {"MVAC12", u"MVA Interestadual 12% (*)", false, false},
    {"PERFCP", u"% Fundo de Combate à Pobreza", true, false},
};
// REDICM here is a percentage, while in the state grid the field of the same name is a "T"/"F"
// check box. The two tables must therefore stay apart, each used by its own grid's write handler.
const Percentual kPercentuaisIFO[] = {
    {"PERICM_INT_ORIG", u"% ICMS Interno na Origem", true, true},
    {"PERICM_INT_DEST", u"% ICMS Interno no Destino", true, true},
    {"PERICM_FOR_DEST", u"% ICMS Interestadual no Destino", true, true},
    {"REDICM", u"% Red. ICMS", true, false},
    {"PERMVA", u"% MVA", false, false},
    {"PERIPI", u"% de IPI", false, false},
};
// Takes the array by reference so that N is deduced and a new row in either table needs no other
// change. Null means the column is not one of the checked percentages, and the write handlers then
// go on to their other cases.
template <size_t N>
const Percentual *PercentualDe(const Percentual (&lista)[N], const QString &campo)
{
    for (const Percentual &p : lista)
        if (campo == QLatin1String(p.campo))
            return &p;
    return nullptr;
}

// The state grid's columns that show the text of another field's value: the field.
const QHash<QString, QString> kMostraValorDe{{u"ICMSRE"_s, u"REDALI"_s}};

// A number a list stores as text the Brazilian way ("33,33"), as a value with a decimal point;
// none when the text is no number.
QVariant NumeroDoTexto(const QString &texto)
{
    // ReadNumber reports through ok whether the text was a number. An empty text, as textoAliquota
    // and textoReducao return for an unknown code, is meant to give an invalid QVariant, so the
    // target field is cleared and does not receive a zero.
    bool ok = false;
    const QString numero = Field::ReadNumber(texto, &ok);
    return ok ? QVariant(numero) : QVariant();
}

// The fields "Replicar valores" copies.
const QStringList kReplicaveis{u"RESICM"_s, u"SUBTRI"_s, u"CALSUB"_s, u"FLGRED"_s, u"REDESP"_s,
                               u"ICMSRE"_s, u"REDUC1"_s, u"REDUC2"_s, u"REDSIM"_s, u"MVAVEN"_s,
                               u"MVAC04"_s, u"MVAC07"_s, u"MVAC12"_s, u"CODCFP"_s, u"REDUME"_s,
                               u"INSAGR"_s, u"ICMISE"_s, u"REGESPIMP"_s, u"REDICM"_s, u"PERFCP"_s};
// The grid combos filled from domain lists when the screen is shown, by their fields.
const QList<std::pair<const char *, const char *>> kCombosIUF{
    {"ESTADO", "DBUFUF"}, {"RESICM", "DBRESICM"}, {"REDESP", "DBREDESP"}, {"REDUC1", "DBREDUC1"},
    {"REDUC2", "DBREDUC2"}, {"CODCFP", "DBCODCFP"}, {"REDUME", "DBREDUME"}};
// The first name is the grid's field, the second the object name of a hidden combo. montaImpostos
// creates whichever of these combos the screen lacks, and CombosDaGrade finds them again by the
// same name, so both names must stay in step with those uses.
const QList<std::pair<const char *, const char *>> kCombosIMU{
    {"RESISS", "cbMUNRESISS"}, {"EXIISS", "DBEXIISS"}, {"NATNFS", "DBNATNFS"}, {"TRINFS", "DBTRINFS"}};
const QList<std::pair<const char *, const char *>> kCombosIFO{{"FILFOR", "DBIFOFILFOR"}, {"ORIPRO", "DBIFOORIPRO"}};

// The reduction lookup's titles by FLGRED: on a row change, and when FLGRED itself changes.
struct TitulosFlgred {
    // The FLGRED code that selects this row of titles.
    const char16_t *flgred;
    // Titles for the two reductions and the description column, in the order Titulos returns them
    // and titulosReducao_ keeps them.
    const char16_t *icmsre, *redcon, *descricao;
};
const TitulosFlgred kTitulosLinha[] = {
    {u"C", u"Contribuinte", u"Não Contribuinte", u"Aplica Não Contribuinte"},
    {u"J", u"Pessoa Jurídica", u"Pessoa Física", u"Aplica Pessoa Física"},
    {u"R", u"Revendas", u"Não Revendas", u"Aplica Não Revendas"},
    {u"E", u"Pessoa Jurídica Exceto Revendas", u"Pessoa Física e Revendas", u"Aplica Não Revendas"},
};
const TitulosFlgred kTitulosCampo[] = {
    {u"C", u"% Redução Contribuinte", u"% Redução Não Contribuinte", u"Aplica Não Contribuinte"},
    {u"J", u"% Redução Pessoa Jurídica", u"% Redução Pessoa Física", u"Aplica Pessoa Física"},
    {u"R", u"% Redução Revendas", u"% Redução Não Revendas", u"Aplica Não Revendas"},
    {u"E", u"Pessoa Jurídica Exceto Revendas", u"Pessoa Física e Revendas", u"Aplica Não Revendas"},
};
// An FLGRED outside the table, such as the empty text of a null field, keeps the titles already in
// use. The tables are taken with a fixed size of 4, so adding a code to one of them means changing
// this signature and the other table as well.
QStringList Titulos(const TitulosFlgred (&tabela)[4], const QString &flgred, const QStringList &atuais)
{
    for (const TitulosFlgred &t : tabela)
        if (flgred == QString::fromUtf16(t.flgred))
            return {QString::fromUtf16(t.icmsre), QString::fromUtf16(t.redcon), QString::fromUtf16(t.descricao)};
    return atuais;
}

// The federal fields of TT_PRO that follow the model: text, integer codes, numbers.
const QStringList kFederaisTexto{u"ISEPIS"_s, u"SUBFED"_s, u"RETCOF"_s, u"SITIPI"_s, u"SITPIS"_s, u"SITCOF"_s,
                                 u"SITPISCOM"_s, u"SITCOFCOM"_s, u"TIPMPB"_s, u"OBSMPB"_s};
// The two ways of applying the model differ for these codes. On the screen the model's value is
// copied as it is, null included, while the copy in the database turns a blank into '0'.
const QStringList kFederaisCodigo{u"RESIPI"_s, u"RESIRR"_s, u"COD_EX"_s};
// A null in the model leaves the product's own number in both ways of applying it, so a model that
// fills only some rates does not erase the others.
const QStringList kFederaisNumero{u"VLRPIS"_s, u"VLRCOF"_s, u"VENPIS"_s, u"VENCOF"_s,
                                  u"VENPISIMP"_s, u"VENCOFIMP"_s, u"PER_II"_s};
// The model's state columns the copies carry (PERFCP never does).
const QStringList kColunasIUFModelo{
    u"ESTADO"_s, u"SUBTRI"_s, u"LUCSUB"_s, u"RESICM"_s, u"INSAGR"_s, u"CALSUB"_s, u"REDALI"_s, u"REDESP"_s,
    u"REDUC1"_s, u"REDUC2"_s, u"REDUME"_s, u"REGESP"_s, u"PERSRV"_s, u"CODCFP"_s, u"MVAVEN"_s, u"MVAC04"_s,
    u"MVAC07"_s, u"MVAC12"_s, u"ICMISE"_s, u"REDSIM"_s, u"FLGRED"_s, u"REGESPIMP"_s, u"REDICM"_s, u"REDINT"_s};
// The city itself is not listed. On the screen it is the key that finds the row to change, and in
// the database CODCID is named separately in the insert.
const QStringList kColunasIMUModelo{u"RESISS"_s, u"SITTRI"_s, u"EXIISS"_s, u"NATNFS"_s, u"TRINFS"_s, u"DESRPS"_s};
// These names are joined into SQL text as well as looked up as fields, so each must be a real
// column of TT_IFO. The supplier's names and the origin's description come from joins and are
// added only for the screen.
const QStringList kColunasIFOModelo{u"CODFIL"_s, u"FILFOR"_s, u"CODFOR"_s, u"UF_ORI"_s, u"FLGSUB"_s,
                                    u"ICMTIP"_s, u"PERIPI"_s, u"PERICM_INT_ORIG"_s, u"PERICM_INT_DEST"_s,
                                    u"PERICM_FOR_DEST"_s, u"REDICM"_s, u"FLGRED_ICM_P_ST"_s, u"PERMVA"_s,
                                    u"ORIPRO"_s};

// Shorthand for fields the query is expected to have. Where a grid column may have no field behind
// it, the code calls FindField and tests the pointer.
Field &F(Query *q, const QString &campo) { return q->FieldByName(campo); }

// Counts null, empty and all-blank text as empty. Supplier codes are padded with spaces on the
// left, so a plain isEmpty would take six blanks for a code.
bool Vazio(const Field &f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// Items of a combo box, as a grid's drop-down column takes them.
Itens ItensDoCombo(const QComboBox *combo)
{
    // A null combo gives an empty list, so CombosDaGrade can pass the result of findChild straight
    // in.
    Itens r;
    if (combo)
        for (int i = 0; i < combo->count(); ++i)
            r.append({combo->itemText(i), combo->itemData(i)});
    return r;
}

// A grid's combo columns take the items of the screen's combos of the same lists.
void CombosDaGrade(const QWidget *tela, DBGrid *grade, const QList<std::pair<const char *, const char *>> &combos)
{
    // The items are copied, not shared. A combo refilled later does not change the grid until this
    // runs again, which is why each load method calls it before opening its rows.
    for (const auto &[campo, nome] : combos)
        grade->SetComboColumn(QString::fromLatin1(campo),
                              ItensDoCombo(tela->findChild<QComboBox *>(QString::fromLatin1(nome))));
}

// A model box ticked without permission 379 unticks with its warning; the apply box is open only
// while the model box is ticked.
void CaixaModeloClicada(QCheckBox *clicada, QCheckBox *modelo, QCheckBox *aplicar)
{
    // The permission matters only when a box is being ticked; unticking passes without it. Both
    // click handlers come here, and the model box is passed twice when it is itself the one
    // clicked.
    if (clicada->isChecked() && !TemPermissao(379)) {
        ExibeMensagem(kSemPermissao, u"Aviso Permissão"_s, TipoMensagem::Aviso);
        clicada->setChecked(false);
    }
    // Done after the box may have been unticked above, so a refused tick on the model box also
    // closes and clears the apply box.
    aplicar->setEnabled(modelo->isChecked());
    if (!aplicar->isEnabled())
        aplicar->setChecked(false);
}

// A field read-only for a while.
struct Destrava {
    // Makes the field writable for as long as the object lives, then puts back the state it found,
    // even when an exception leaves the block. The field must outlive the object. Nested uses on
    // one field are fine, since each restores what it saw.
    Field *campo;
    bool antes;
    explicit Destrava(Field &f) : campo(&f), antes(f.ReadOnly()) { f.SetReadOnly(false); }
    ~Destrava() { campo->SetReadOnly(antes); }
};

} // namespace

// ---------------------------------------------------------------- building the page

void TfrmProduto::montaImpostos()
{
    // the grid combos' lists (filled when the screen is shown), hidden
    for (const auto &lista : {kCombosIUF, kCombosIMU, kCombosIFO})
        for (const auto &[campo, nome] : lista)
            if (!findChild<QComboBox *>(QString::fromLatin1(nome))) {
                // Created only when the screen has no combo of that name. The items are not set
                // here; a combo stays empty until the screen fills its list.
                auto *c = new QComboBox(ui->tsImpostos);
                c->setObjectName(QString::fromLatin1(nome));
                c->hide();
            }
    // Not in kCombosIFO because its items depend on the supplier of the current row.
    // PreencheUFOrigem refills it, so it is kept as a member and not looked up by name.
    DBIFOUF_ORI = new QComboBox(ui->tsImpostos);
    DBIFOUF_ORI->setObjectName(u"DBIFOUF_ORI"_s);
    DBIFOUF_ORI->hide();
    // The titles for FLGRED "C", which is also the code a new branch-state row gets. They stand
    // until gdIUFRowChanged or gdIUFFieldChanged meets a known code.
    titulosReducao_ = {u"% Redução Contribuinte"_s, u"% Redução Não Contribuinte"_s, u"Aplica Não Contribuinte"_s};

    // state taxes
    DBGrid *iuf = ui->gdIUF;
    iuf->SetSelected(kColunasIUF);
    iuf->SetTitleLines(3);
    iuf->SetCheckBoxColumn(u"VIRTUAL"_s);
    for (const char *c : {"INSAGR", "ICMISE", "REGESPIMP", "REDICM"})
        iuf->SetCheckBoxColumn(QString::fromLatin1(c));
    // copiaIUFparaIFO tests for the "R" of this list: it becomes FLGSUB "T" in the supplier row,
    // and every other value becomes "F".
    const Itens calsub = Fixos({{u"Retém - Produto Substituto", u"R"}, {u"Destaca - Produto Substituído", u"D"}});
    const Itens flgred = Fixos({{u"Redução somente para Contribuintes", u"C"},
                                {u"Redução para pessoas Jurídicas ", u"J"},
                                {u"Redução somente para Revendas", u"R"},
                                {u"Redução para pessoas Jurídicas exceto Revenda", u"E"}});
    iuf->SetComboColumn(u"SUBTRI"_s, kSituacoes);
    iuf->SetComboColumn(u"CALSUB"_s, calsub);
    iuf->SetComboColumn(u"FLGRED"_s, flgred);
    // the combos of the current state row beside the grid offer the same choices, so they show
    // the row's values and the save's check of the situation reads the one chosen
    for (const auto &[combo, itens] :
         {std::pair{ui->DBSUBTRI, kSituacoes}, {ui->DBCALSUB, calsub}, {ui->DBFLGRED, flgred}})
        if (combo->count() == 0)
            for (const auto &[texto, valor] : itens)
                combo->AddItem(texto, valor);
    // the internal reduction: a lookup over the reduction table (DBREDALI); the cell shows the
    // reduction, the row keeps the chosen table row in REDALI
    iuf->SetComboColumn(u"ICMSRE"_s, {});
    // Builds one line per row of qrIRE, for example "33,33 | 20,00 | text" with CODTAB as its
    // value. The blank first item lets the user clear the reduction. The loop moves the cursor of
    // qrIRE, so no code may count on its position across an opening of this editor.
    iuf->SetComboEditorItems(u"ICMSRE"_s, [this](int) {
        Itens itens{{QString(), QVariant()}};
        Query &ire = *dm_->qrIRE;
        if (!ire.Active())
            ire.Open();
        for (ire.First(); !ire.Eof(); ire.Next())
            itens.append({F(&ire, u"ICMSRE"_s).AsString() + u" | "_s + F(&ire, u"REDCON"_s).AsString() + u" | "_s
                              + F(&ire, u"DESAPL"_s).AsString(),
                          F(&ire, u"CODTAB"_s).Value()});
        return itens;
    });
    // The order of the tests matters. ESTADO and REDINT are coloured by whether the painted row
    // belongs to a branch state, because their ReadOnly flag describes only the current row. The
    // other columns can rely on the flag, which is tested after them.
    iuf->SetOnCellColor([this](const GridCellInfo &c, GridCellColors &cores) {
        cores.foreground = Qt::black;
        const QString campo = c.fieldName.toUpper();
        const bool filial = EstadosFiliais().contains(c.Value(u"ESTADO"_s).toString());
        if ((campo == u"ESTADO"_s || campo == u"REDINT"_s) && filial)
            cores.background = Cor(QPalette::Button);
        else if (campo == u"REDINT"_s)
            cores.background = Cor(QPalette::Base);
        else if (campo == u"ESTADO"_s)
            cores.background = Cor(QPalette::ToolTipBase);
        else if (Field *f = dm_->qrIUF->FindField(campo); f && f->ReadOnly())
            cores.background = Cor(QPalette::Button);
        else if (QStringList{u"RESICM"_s, u"CODTRI"_s, u"CALSUB"_s, u"FLGRED"_s}.contains(campo))
            cores.background = Cor(QPalette::ToolTipBase);
        else
            cores.background = Cor(QPalette::Base);
    });
    // Decides ESTADO and REDINT from the row asked about, not from the field's ReadOnly flag,
    // which gdIUFRowChanged sets for the current row only. A branch state keeps its name and takes
    // no interstate reduction; ESPECIAL is closed on every row.
    iuf->SetOnCellEditable([this](const GridCellInfo &c) {
        const QString campo = c.fieldName.toUpper();
        if (campo == u"ESTADO"_s || campo == u"REDINT"_s)
            return !EstadosFiliais().contains(c.Value(u"ESTADO"_s).toString());
        return campo != u"ESPECIAL"_s;
    });
    // Returns true when the value has been dealt with here, and false to leave the write to the
    // grid. CALSUB falls through to false on purpose: its handler only shows a warning, and the
    // value still has to be stored.
    iuf->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        const QString nome = campo.toUpper();
        if (const Percentual *p = PercentualDe(kPercentuaisIUF, nome))
            return PercentualRecusado(QString::fromUtf16(p->titulo), valor, p->ateCem, p->icms);
        if (nome == u"ESTADO"_s)
            return DBUFUFCloseUp(valor.toString());
        if (nome == u"CALSUB"_s)
            DBCALSUBCloseUp(valor.toString());
        if (nome == u"ICMSRE"_s) {
            DBREDALICloseUp(valor);
            return true;
        }
        // Written here and not by the grid because more has to follow: the rate's text for RESICM,
        // and new lookup titles for FLGRED once the row is posted.
        if (nome == u"RESICM"_s || nome == u"FLGRED"_s) {
            Query &q = *dm_->qrIUF;
            q.Edit();
            F(&q, nome).SetValue(valor);
            if (nome == u"RESICM"_s) {
                // RESICM holds a code, and ICM_RESICM the text shown for it, which is the part of
                // the combo's item before the first tab: "18,00\tother" gives "18,00". A code that
                // is not in the list clears the text, so the row does not keep the one of the
                // previous code.
                const auto *combo = findChild<QComboBox *>(u"DBRESICM"_s);
                const int i = combo ? combo->findData(valor) : -1;
                F(&q, u"ICM_RESICM"_s).SetValue(i < 0 ? QVariant() : QVariant(combo->itemText(i).section(u'\t', 0, 0)));
            }
            q.Post();
            gdIUFFieldChanged(nome);
            return true;
        }
        return false;
    };
    // a new row is never a branch state's yet: its state and interstate reduction open at once,
    // whichever row the cursor left
    dm_->qrIUF->AfterInsert = [](Query &q) {
        F(&q, u"ESTADO"_s).SetReadOnly(false);
        F(&q, u"REDINT"_s).SetReadOnly(false);
    };
    iuf->setContextMenuPolicy(Qt::NoContextMenu);
    pm_Replicar = new QMenu(this);
    pm_Replicar->setObjectName(u"pm_Replicar"_s);
    QAction *todos = pm_Replicar->addAction(u"Replicar para todos"_s);
    todos->setObjectName(u"mi_ReplicarParaTodos"_s);
    QAction *marcados = pm_Replicar->addAction(u"Replicar para marcados"_s);
    marcados->setObjectName(u"mi_ReplicarParaMarcados"_s);
    auto *replicar = findChild<QToolButton *>(u"bt_Replicar"_s);
    replicar->setMenu(pm_Replicar);
    // Stays closed until pm_ReplicarPopup finds the grid on a column that may be copied.
    replicar->setEnabled(false);
    connect(replicar, &QToolButton::clicked, this, [this, replicar] { bt_ReplicarClick(replicar); });
    connect(todos, &QAction::triggered, this, [this, todos] { bt_ReplicarClick(todos); });
    connect(marcados, &QAction::triggered, this, [this, marcados] { bt_ReplicarClick(marcados); });
    connect(pm_Replicar, &QMenu::aboutToShow, this, [this] { pm_ReplicarPopup(); });
    // Titles and read-only flags change only with the row, but the replicate button depends on the
    // column, so it is refreshed on each move of the current cell.
    connect(iuf->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &atual, const QModelIndex &anterior) {
                if (atual.row() != anterior.row())
                    gdIUFRowChanged();
                pm_ReplicarPopup();
            });
    connect(findChild<QPushButton *>(u"bt_IncluiIUF"_s), &QPushButton::clicked, this, [this] { bt_IncluiIUFClick(); });
    connect(findChild<QPushButton *>(u"bt_ExcluiIUF"_s), &QPushButton::clicked, this, [this] { bt_ExcluiIUFClick(); });

    // municipal taxes
    DBGrid *imu = ui->gd_Imu;
    imu->SetSelected({u"CIDADE\t30\tCidade/UF\tT"_s, u"SITTRI\t14\tCódigo de Tributação~do ISSQN\tF"_s,
                      u"RESISS\t12\tAlíquota do ISS\tF"_s, u"EXIISS\t18\tExigibilidade ISS~para NFSe\tF"_s,
                      u"NATNFS\t18\tNatureza ou Operação~da NFSe\tF"_s, u"TRINFS\t14\tTipo de~Tributação\tF"_s,
                      u"DESRPS\t40\tDados Complementares~do RPS\tF"_s});
    imu->SetTitleLines(2);
    // The rows are made by CarregaImpostosMunicipais, one for each branch city, so the user may
    // change them but neither add nor remove any.
    imu->SetAllowInsert(false);
    imu->SetAllowDelete(false);
    imu->SetComboColumn(u"SITTRI"_s, Fixos({{u"NORMAL", u"N"}, {u"RETIDA", u"R"}, {u"SUBSTITUTA", u"S"},
                                            {u"ISENTA", u"I"}}));
    imu->SetOnCellColor([this](const GridCellInfo &c, GridCellColors &cores) {
        cores.foreground = Qt::black;
        // Tests that the product is open first, because the grid may paint before a product is
        // loaded. The colours follow the rule AjustaEdicaoIMU applies to the fields, with the city
        // column always closed.
        const bool servico = dm_->Produto->Active() && F(dm_->Produto, u"TIPPRO"_s).AsInteger() != 0;
        cores.background = servico && c.fieldName.toUpper() != u"CIDADE"_s ? Cor(QPalette::Base) : Cor(QPalette::Button);
    });
    imu->SetEditButton(u"DESRPS"_s, [this] { DBDESRPSDblClick(); });

    // supplier taxes
    DBGrid *ifo = ui->gdIFornecedor;
    ifo->SetSelected({u"FILFOR\t6\tFilial\tF"_s, u"CODFOR\t8\tCódigo\tF"_s, u"NOMCLI\t30\tNome/Razão Social\tT"_s,
                      u"ULTNOM\t20\tSobrenome/Fantasia\tT"_s, u"UF_ORI\t6\tUF da Origem\tF"_s,
                      u"ORIPRO\t20\tOrigem do Produto \tF"_s, u"ICMTIP\t14\tTipo de Tributação\tF"_s,
                      u"PERICM_INT_ORIG\t10\t% ICMS~Interno na Origem\tF"_s,
                      u"PERICM_INT_DEST\t10\t% ICMS~Interno no Destino\tF"_s,
                      u"PERICM_FOR_DEST\t12\t% ICMS Interestadual~no Destino\tF"_s,
                      u"REDICM\t8\t% Red. ICMS\tF"_s, u"PERMVA\t8\t% MVA\tF"_s, u"FLGSUB\t10\tRetém ICMS ST?\tF"_s,
                      u"FLGRED_ICM_P_ST\t12\tRed BC ICMS Prop ST?\tF"_s, u"PERIPI\t8\t% de IPI\tF"_s});
    ifo->SetTitleLines(2);
    ifo->SetComboColumn(u"ICMTIP"_s, kSituacoes);
    ifo->SetCheckBoxColumn(u"FLGSUB"_s);
    ifo->SetCheckBoxColumn(u"FLGRED_ICM_P_ST"_s);
    // Empty keys make PreencheFornecedorIFO open the supplier search and not look for a given
    // supplier.
    ifo->SetEditButton(u"CODFOR"_s, [this] { PreencheFornecedorIFO(QString(), QString()); });
    ifo->SetOnCellColor([this](const GridCellInfo &c, GridCellColors &cores) {
        cores.foreground = Qt::black;
        Field *f = dm_->qrIFO->FindField(c.fieldName);
        cores.background = f && f->ReadOnly() ? Cor(QPalette::Button) : Cor(QPalette::Base);
    });
    // Refills the origin list at each opening, since the states offered are those of the current
    // row's supplier and change from row to row.
    ifo->OnComboDropDown = [this, ifo](const QString &campo) {
        // the other combo columns (branch, origin, tax type) offer their own lists
        if (campo.toUpper() != u"UF_ORI"_s)
            return ifo->ComboItems(ifo->ColumnIndex(campo));
        DBIFOUF_ORIDropDown();
        return ItensDoCombo(DBIFOUF_ORI);
    };
    // The percentages are checked first. Of the rest, only the three fields that identify a
    // supplier and its origin are written here, because a change to them brings in other values;
    // the other columns return false and are written by the grid.
    ifo->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        const QString nome = campo.toUpper();
        if (const Percentual *p = PercentualDe(kPercentuaisIFO, nome))
            return PercentualRecusado(QString::fromUtf16(p->titulo), valor, p->ateCem, p->icms);
        if (nome != u"FILFOR"_s && nome != u"CODFOR"_s && nome != u"UF_ORI"_s)
            return false;
        Query &q = *dm_->qrIFO;
        q.Edit();
        // Supplier codes are stored right-aligned in six positions, so a typed "123" becomes three
        // spaces and "123". Without the padding the lookups by CODFOR would not match.
        F(&q, nome).SetValue(nome == u"CODFOR"_s ? QVariant(valor.toString().trimmed().rightJustified(6, u' '))
                                                 : valor);
        // A chosen state keeps the supplier and only looks for the NCM model's figures for that
        // origin. The list goes back to all the states until the next opening of the column
        // refills it.
        if (nome == u"UF_ORI"_s) {
            PreencheUFOrigem(QString(), QString(), DBIFOUF_ORI);
            gdIFornecedorFieldChanged(nome);
        } else {
            // Fills names and main state once both branch and code are present; with only one of
            // them typed it does nothing.
            DBIFOCODFORExit();
            gdIFornecedorFieldChanged(nome);
        }
        // Posted only when there is a supplier. A row still waiting for its code stays in edit, so
        // the user can type the branch first and the code after it.
        if (q.Editing() && !Vazio(F(&q, u"CODFOR"_s)))
            q.Post();
        return true;
    };
    connect(findChild<QPushButton *>(u"bt_IncluirImpostosFornecedores"_s), &QPushButton::clicked, this,
            [this] { bt_IncluirImpostosFornecedoresClick(); });
    connect(findChild<QPushButton *>(u"bt_ExcluirImpostosFornecedores"_s), &QPushButton::clicked, this,
            [this] { bt_ExcluirImpostosFornecedoresClick(); });
    pm_ReplicarIFO = new QMenu(this);
    QAction *copia = pm_ReplicarIFO->addAction(u"Usar produtor e copiar de impostos estaduais"_s);
    copia->setObjectName(u"miCopiaImpostosEstaduais"_s);
    auto *replicarIfo = findChild<QToolButton *>(u"bt_ReplicarImpostosFornecedor"_s);
    replicarIfo->setMenu(pm_ReplicarIFO);
    // The button and its single menu entry do the same thing.
    connect(replicarIfo, &QToolButton::clicked, this, [this] { bt_ReplicarImpostosFornecedorClick(); });
    connect(copia, &QAction::triggered, this, [this] { bt_ReplicarImpostosFornecedorClick(); });

    // the NCM model's boxes
    ui->ck_ModeloParaNCM->setText(u"Definir este produto como modelo de\rimpostos para este NCM"_s);
    ui->ck_AplicarParaNCM->setText(u"Aplicar as configurações de impostos para os\rdemais produtos com este NCM"_s);
    // clicked fires for the user's own clicks and not for setChecked, so neither the load nor the
    // unticking in CaixaModeloClicada runs these handlers again.
    connect(ui->ck_ModeloParaNCM, &QAbstractButton::clicked, this, [this] { ck_ModeloParaNCMClick(); });
    connect(ui->ck_AplicarParaNCM, &QAbstractButton::clicked, this, [this] { ck_AplicarParaNCMClick(); });
}

// ---------------------------------------------------------------- loading

void TfrmProduto::PreencheUFOrigem()
{
    PreencheUFOrigem(QString(), QString(), DBIFOUF_ORI);
}

// Fills the combo with the states of the supplier's addresses, or with the whole domain list when
// either key is blank or no address has a state. The text and the value of an item are the same
// for the address states.
void TfrmProduto::PreencheUFOrigem(const QString &filfor, const QString &codfor, QComboBox *combo)
{
    combo->clear();
    if (!filfor.trimmed().isEmpty() && !codfor.trimmed().isEmpty()) {
        const std::unique_ptr<Query> ufs = UFsEnderecos(filfor, codfor);
        for (; !ufs->Eof(); ufs->Next()) {
            const QString uf = ufs->Fields(0).AsString();
            combo->addItem(uf, uf);
        }
    }
    // a partner without an address state would leave nothing to choose: every state then
    if (combo->count() == 0)
        PreencheComboDominio(combo, 114);
}

// Returns the query open and on its first row, owned by the caller. The states are distinct and
// sorted and nulls are left out, so a supplier with three addresses in SP and one in MG gives MG,
// SP.
std::unique_ptr<Query> TfrmProduto::UFsEnderecos(const QString &filcli, const QString &codcli)
{
    auto q = std::make_unique<Query>(&SessionConnection());
    q->SQL().Assign({u"SELECT DISTINCT SIGEST"_s, u"FROM TT_END"_s,
                     u"WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND SIGEST IS NOT NULL ORDER BY 1"_s});
    q->ParamByName(u"FILCLI"_s).SetAsString(filcli);
    q->ParamByName(u"CODCLI"_s).SetAsString(codcli);
    q->Open();
    q->First();
    return q;
}

// An empty result means the branch is unknown or has no state. acrescentaIFOProdutor takes that as
// having no source row and adds nothing.
QString TfrmProduto::UFFilial(const QString &codfil)
{
    Query q(&SharedDatabase());
    q.SQL().SetText(u"SELECT UFLOJA FROM TD_FIL WHERE CODFIL = :CODFIL"_s);
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Rebuilds the list of states that have a branch. It is cleared only after the query has opened,
// so a failed query leaves the former list in place.
void TfrmProduto::CarregaUFsFiliais()
{
    Query q(&SharedDatabase());
    q.SQL().SetText(u"SELECT DISTINCT UFLOJA FROM TD_FIL WHERE UFLOJA IS NOT NULL ORDER BY 1"_s);
    q.Open();
    estadosFiliais_.clear();
    for (; !q.Eof(); q.Next())
        estadosFiliais_ << q.Fields(0).AsString();
}

void TfrmProduto::CarregaImpostosEstaduais()
{
    TdmProduto &d = *dm_;
    Query &iuf = *d.qrIUF;
    Query &ufs = *d.qrUFFIL;
    const QString filmat = F(d.Produto, u"FILMAT"_s).AsString(), codmat = F(d.Produto, u"CODMAT"_s).AsString();
    // The combo items are given to the grid before the rows open, so the codes can be shown as
    // text from the first painting.
    CombosDaGrade(this, ui->gdIUF, kCombosIUF);
    d.AbreParaProduto(iuf, filmat, codmat);
    for (const char *c : {"MVAVEN", "MVAC04", "MVAC07", "MVAC12"})
        F(&iuf, QString::fromLatin1(c)).SetDisplayFormat(u"#,##0.00"_s);
    F(&iuf, u"REDSIM"_s).SetDisplayFormat(u"#,##0.0000"_s);
    for (const char *c : {"REDINT", "PERFCP"})
        F(&iuf, QString::fromLatin1(c)).SetDisplayFormat(u"#,##0.00"_s);
    // Controls are off while the loop moves the cursor and posts row after row. The inner block
    // ends before gdIUFRowChanged is called, so that method works on the first row with the grid
    // live again.
    iuf.DisableControls();
    {
        const auto liga = qScopeGuard([&iuf] { iuf.EnableControls(); });
        if (!ufs.Active())
            ufs.Open();
        for (ufs.First(); !ufs.Eof(); ufs.Next()) {
            const QString estado = F(&ufs, u"SIGEST"_s).AsString();
            const int regesp = F(&ufs, u"REGESP"_s).AsInteger();
            const QString nomest = regesp == 1 ? estado + u" (Especial)"_s : estado;
            // State and regime together are the key, so SP with REGESP 0 and SP with REGESP 1 are
            // two rows. For a row already there only NOMEST is set, since it is built here, for
            // example "SP (Especial)"; the taxes stay as they were.
            if (iuf.Locate(u"ESTADO;REGESP"_s, {estado, regesp})) {
                iuf.Edit();
                F(&iuf, u"NOMEST"_s).SetAsString(nomest);
                iuf.Post();
                continue;
            }
            iuf.Append();
            // ESTADO may be locked from a branch-state row the cursor stood on. The small block
            // restores the flag before the other fields are written.
            Field &est = F(&iuf, u"ESTADO"_s);
            {
                Destrava livre(est);
                est.SetAsString(estado);
            }
            F(&iuf, u"FILMAT"_s).SetAsString(filmat);
            F(&iuf, u"CODMAT"_s).SetAsString(codmat);
            F(&iuf, u"REGESP"_s).SetAsInteger(regesp);
            F(&iuf, u"ESPECIAL"_s).SetValueOverReadOnly(regesp == 0 ? u"F"_s : u"T"_s);
            // Defaults for a branch state with no row yet. SUBTRI "0" is the first of kSituacoes,
            // CALSUB "D" and FLGRED "C" are codes of the lists set in montaImpostos, and REDICM
            // starts ticked while the other boxes start clear.
            F(&iuf, u"RESICM"_s).SetAsInteger(0);
            F(&iuf, u"LUCSUB"_s).SetAsString(u"0"_s);
            F(&iuf, u"SUBTRI"_s).SetAsString(u"0"_s);
            F(&iuf, u"INSAGR"_s).SetAsString(u"F"_s);
            F(&iuf, u"REGESPIMP"_s).SetAsString(u"F"_s);
            F(&iuf, u"REDICM"_s).SetAsString(u"T"_s);
            F(&iuf, u"CALSUB"_s).SetAsString(u"D"_s);
            F(&iuf, u"FLGRED"_s).SetAsString(u"C"_s);
            // This field can be locked when the product is not a service, so it is opened for the
            // write. A null becomes 0, and a value that came with the new row is kept.
            Field &persrv = F(&iuf, u"PERSRV"_s);
            {
                Destrava livre(persrv);
                persrv.SetAsFloat(persrv.IsNull() ? 0.0 : persrv.AsFloat());
            }
            F(&iuf, u"NOMEST"_s).SetAsString(nomest);
            iuf.Post();
        }
        CarregaUFsFiliais();
        iuf.First();
    }
    // Called by hand because the loop ran with the controls off and the cursor has been put on the
    // first row. It sets the read-only flags and the titles for that row.
    gdIUFRowChanged();
    AjustaPercentualServico();
}

void TfrmProduto::CarregaImpostosMunicipais()
{
    TdmProduto &d = *dm_;
    Query &imu = *d.qrIMU;
    Query &cidades = *d.qrCIDFIL;
    const QString filmat = F(d.Produto, u"FILMAT"_s).AsString(), codmat = F(d.Produto, u"CODMAT"_s).AsString();
    CombosDaGrade(this, ui->gd_Imu, kCombosIMU);
    d.AbreParaProduto(imu, filmat, codmat);
    // Declared before liga and so destroyed after it. The fields are locked again only when all
    // rows have been written and the grid is live, including when an exception cuts the load
    // short.
    const auto ajusta = LimpezaMostrando([this] { AjustaEdicaoIMU(); });
    imu.DisableControls();
    const auto liga = qScopeGuard([&imu] {
        imu.First();
        imu.EnableControls();
    });
    // A product that is not a service has these fields locked, yet its city rows must still be
    // made, so everything is opened first and AjustaEdicaoIMU closes it again at the end.
    LiberaIMU();
    if (!cidades.Active())
        cidades.Open();
    for (cidades.First(); !cidades.Eof(); cidades.Next()) {
        const QVariant codigo = F(&cidades, u"CODIGO"_s).Value();
        // Only cities without a row get one. Rows already stored keep their values, so loading
        // twice adds nothing.
        if (imu.Locate(u"CODCID"_s, codigo))
            continue;
        imu.Append();
        F(&imu, u"FILMAT"_s).SetAsString(filmat);
        F(&imu, u"CODMAT"_s).SetAsString(codmat);
        F(&imu, u"CODCID"_s).SetValue(codigo);
        F(&imu, u"CIDADE"_s).SetValue(F(&cidades, u"CIDADE"_s).Value());
        PadraoIMU();
        imu.Post();
    }
}

void TfrmProduto::CarregaImpostosFornecedor()
{
    TdmProduto &d = *dm_;
    Query &ifo = *d.qrIFO;
    CombosDaGrade(this, ui->gdIFornecedor, kCombosIFO);
    // A starting list only. The grid's drop-down event replaces it with the states of the row's
    // supplier.
    ui->gdIFornecedor->SetComboColumn(u"UF_ORI"_s, ItensDoCombo(DBIFOUF_ORI));
    d.AbreParaProduto(ifo, F(d.Produto, u"FILMAT"_s).AsString(), F(d.Produto, u"CODMAT"_s).AsString());
    // The names come from the supplier's register. Code that fills them opens the fields with
    // Destrava for the moment of the write.
    F(&ifo, u"NOMCLI"_s).SetReadOnly(true);
    F(&ifo, u"ULTNOM"_s).SetReadOnly(true);
    for (const char *c : {"PERIPI", "PERICM_INT_ORIG", "PERICM_INT_DEST", "PERICM_FOR_DEST", "REDICM", "PERMVA"})
        F(&ifo, QString::fromLatin1(c)).SetDisplayFormat(u"#,##0.00"_s);
}

void TfrmProduto::CarregaModeloNCM()
{
    Query &p = *dm_->Produto;
    // The box shows what the database holds, not what was last ticked on the screen. The apply box
    // follows it, and is cleared when the product is no model so that a tick left from the
    // previous product does not remain.
    const bool modelo = EhModeloNCM(F(&p, u"FILMAT"_s).AsString(), F(&p, u"CODMAT"_s).AsString());
    ui->ck_ModeloParaNCM->setChecked(modelo);
    ui->ck_AplicarParaNCM->setEnabled(modelo);
    if (!modelo)
        ui->ck_AplicarParaNCM->setChecked(false);
    // Keeps the NCM the product had when loaded, so that a later change of it can be noticed.
    ncmAnterior_ = F(&p, u"CODNCM"_s).AsString();
}

// ---------------------------------------------------------------- state taxes

void TfrmProduto::gdIUFRowChanged()
{
    Query &iuf = *dm_->qrIUF;
    if (!iuf.Active() || iuf.IsEmpty())
        return;
    // The flags belong to the fields, not to rows, so they must be set again each time the current
    // row changes. Without this a new state's row would inherit the lock of the branch state
    // before it, or the other way round.
    const bool filial = EstadosFiliais().contains(F(&iuf, u"ESTADO"_s).AsString());
    F(&iuf, u"ESTADO"_s).SetReadOnly(filial);
    F(&iuf, u"REDINT"_s).SetReadOnly(filial);
    F(&iuf, u"ESPECIAL"_s).SetReadOnly(true);
    titulosReducao_ = Titulos(kTitulosLinha, F(&iuf, u"FLGRED"_s).AsString(), titulosReducao_);
}

void TfrmProduto::gdIUFFieldChanged(const QString &campo)
{
    // Of the columns reported here only FLGRED changes anything. It is read back from the row, so
    // the value must be posted before the call.
    if (campo.toUpper() == u"FLGRED"_s)
        titulosReducao_ = Titulos(kTitulosCampo, F(dm_->qrIUF, u"FLGRED"_s).AsString(), titulosReducao_);
}

void TfrmProduto::bt_IncluiIUFClick()
{
    Query &iuf = *dm_->qrIUF;
    // Ends a pending edit first, so the new row does not start on top of unsaved changes.
    if (iuf.Editing())
        iuf.Post();
    // posted with its defaults so that the grid shows it for its state to be chosen
    iuf.Append();
    iuf.Post();
    ui->gdIUF->setFocus();
    // Puts the cursor on the state cell of the new row, which still has no state, ready for the
    // choice.
    ui->gdIUF->setCurrentIndex(ui->gdIUF->model()->index(ui->gdIUF->CurrentLine(), ui->gdIUF->ColumnIndex(u"ESTADO"_s)));
}

void TfrmProduto::bt_ExcluiIUFClick()
{
    Query &iuf = *dm_->qrIUF;
    if (iuf.IsEmpty())
        return;
    // Rows of branch states stay, because the page keeps a row for each of them. Only states the
    // user added can be removed.
    if (EstadosFiliais().contains(F(&iuf, u"ESTADO"_s).AsString())) {
        ExibeMensagem(kNaoExclui, kAviso, TipoMensagem::Aviso);
        return;
    }
    iuf.Delete();
}

// Returns true in both cases, so the grid does not write the chosen value itself after a refusal.
// NOMEST is set along with ESTADO so that the name shown follows the state.
bool TfrmProduto::DBUFUFCloseUp(const QString &estado)
{
    Query &iuf = *dm_->qrIUF;
    if (!EstadosFiliais().contains(estado)) {
        iuf.Edit();
        F(&iuf, u"ESTADO"_s).SetAsString(estado);
        F(&iuf, u"NOMEST"_s).SetAsString(estado);
        iuf.Post();
        return true;
    }
    // a branch state is refused without a word: a stored row keeps its state, a new one none
    Field &est = F(&iuf, u"ESTADO"_s);
    iuf.Edit();
    est.SetValue(est.OldValue());
    F(&iuf, u"NOMEST"_s).SetValue(est.OldValue());
    iuf.Post();
    return true;
}

// The three fields describe one row of the reduction table and are set or cleared together. REDALI
// keeps the key; the other two are what the screen shows.
void TfrmProduto::DBREDALICloseUp(const QVariant &codtab)
{
    Query &iuf = *dm_->qrIUF;
    Query &ire = *dm_->qrIRE;
    if (!ire.Active())
        ire.Open();
    // Short-circuits, so an empty choice never moves qrIRE. A key not found in the table counts as
    // no choice, and the fields are cleared.
    const bool escolhida = codtab.isValid() && !codtab.toString().isEmpty() && ire.Locate(u"CODTAB"_s, codtab);
    iuf.Edit();
    F(&iuf, u"ICMSRE"_s).SetValue(escolhida ? F(&ire, u"ICMSRE"_s).Value() : QVariant());
    F(&iuf, u"REDCON"_s).SetValue(escolhida ? F(&ire, u"REDCON"_s).Value() : QVariant());
    F(&iuf, u"REDALI"_s).SetValue(escolhida ? F(&ire, u"CODTAB"_s).Value() : QVariant());
    iuf.Post();
}

void TfrmProduto::DBCALSUBCloseUp(const QString &valor)
{
    // Only warns. The value is stored by the grid after this returns, so the choice stands even
    // when the warning is shown.
    if (valor == u"R"_s)
        ExibeMensagem(kRetem, kAviso, TipoMensagem::Aviso);
}

// none
void TfrmProduto::pm_ReplicarPopup()
{
    auto *botao = findChild<QToolButton *>(u"bt_Replicar"_s);
    Field *campo = ui->gdIUF->SelectedField();
    const bool pode = campo && kReplicaveis.contains(campo->FieldName().toUpper());
    botao->setEnabled(pode);
    if (!pode)
        return;
    const int coluna = ui->gdIUF->ColumnIndex(campo->FieldName());
    const QString titulo = QString(ui->gdIUF->Columns().at(coluna).title).replace(u'~', u' ');
    const QList<QAction *> acoes = pm_Replicar->actions();
    acoes.at(0)->setText(u"Replicar '"_s + titulo + u"' para todos"_s);
    acoes.at(1)->setText(u"Replicar '"_s + titulo + u"' para marcados"_s);
}

void TfrmProduto::bt_ReplicarClick(QObject *origem)
{
    DBGrid *grade = ui->gdIUF;
    Query &iuf = *dm_->qrIUF;
    // The source row is posted first, so what gets copied includes the last value typed and RecNo
    // points to a settled row.
    if (iuf.Editing())
        iuf.Post();
    Field *campo = grade->SelectedField();
    if (!campo || iuf.IsEmpty())
        return;
    // Only types whose value can be written as it is from one row to another go on. The rest are
    // refused with a message before any row is touched.
    switch (campo->DataType()) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
    case FieldType::SmallInt:
    case FieldType::Boolean:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::BCD:
    case FieldType::DateTime:
        break;
    default:
        ExibeMensagem(kReplicarTipo, kAviso, TipoMensagem::Aviso);
        return;
    }
    // a column that shows the text of another field's value copies that value, and the row
    // shows its text again
    const QString nome = kMostraValorDe.value(campo->FieldName().toUpper(), campo->FieldName());
    // Read before the loop, because the loop moves the cursor away from the source row.
    const QVariant valor = F(&iuf, nome).Value();
    // For a reduction or a rate the row also holds texts made from the code. These must be rebuilt
    // in each target row, or it would show the text of its former code.
    const bool textos = kMostraValorDe.contains(campo->FieldName().toUpper()) || nome.toUpper() == u"RESICM"_s;
    const bool todos = origem && origem->objectName() == u"mi_ReplicarParaTodos"_s;
    const int linha = iuf.RecNo();
    iuf.DisableControls();
    // Puts the cursor back before the controls come on, so the grid shows the row the user left.
    // It runs on an exception too.
    const auto volta = qScopeGuard([&] {
        iuf.SetRecNo(linha);
        iuf.EnableControls();
        grade->setFocus();
    });
    for (iuf.First(); !iuf.Eof(); iuf.Next()) {
        // VIRTUAL is the "Replicar" tick box. The source row is no exception: it is rewritten with
        // its own value when it is ticked or when all rows are asked for.
        if (!todos && F(&iuf, u"VIRTUAL"_s).AsString() != u"T"_s)
            continue;
        iuf.Edit();
        Field &f = F(&iuf, nome);
        Destrava livre(f);
        f.SetValue(valor);
        if (textos)
            mostraTextosIUF();
        iuf.Post();
    }
}

// ---------------------------------------------------------------- municipal taxes

void TfrmProduto::LiberaIMU()
{
    // Opens every field the grid shows, the city included, so the load can write them whatever the
    // product's type. AjustaEdicaoIMU sets the real state afterwards.
    Query &imu = *dm_->qrIMU;
    for (const GridColumn &c : ui->gd_Imu->Columns())
        if (Field *f = imu.FindField(c.fieldName))
            f->SetReadOnly(false);
}

void TfrmProduto::PadraoIMU()
{
    // The values of a city row nobody has filled: SITTRI "N", the NORMAL of the grid's list, and
    // the other fields null.
    Query &imu = *dm_->qrIMU;
    F(&imu, u"SITTRI"_s).SetAsString(u"N"_s);
    for (const char *c : {"RESISS", "EXIISS", "NATNFS", "TRINFS", "DESRPS"})
        F(&imu, QString::fromLatin1(c)).Clear();
}

void TfrmProduto::AjustaEdicaoIMU()
{
    Query &imu = *dm_->qrIMU;
    Query &p = *dm_->Produto;
    // A null product type counts as not being a service, which locks the whole grid. A service
    // opens every column except the city.
    const bool servico = p.Active() && !F(&p, u"TIPPRO"_s).IsNull() && F(&p, u"TIPPRO"_s).AsInteger() != 0;
    for (const GridColumn &c : ui->gd_Imu->Columns())
        if (Field *f = imu.FindField(c.fieldName))
            f->SetReadOnly(!servico || c.fieldName.toUpper() == u"CIDADE"_s);
    // The cell colours depend on the product's type, which no row change announces, so the repaint
    // is asked for here.
    ui->gd_Imu->viewport()->update();
}

void TfrmProduto::DBDESRPSDblClick()
{
    Query &imu = *dm_->qrIMU;
    // Posts what is being typed, so the window opens with the current text and its own edit starts
    // from a settled row.
    if (imu.Editing())
        imu.Post();
    if (imu.IsEmpty())
        return;
    QDialog janela(this);
    janela.setObjectName(u"MemoDialog_DESRPS_IMU"_s);
    janela.setWindowTitle(F(&imu, u"CIDADE"_s).AsString());
    janela.resize(561, 396);
    auto *layout = new QVBoxLayout(&janela);
    auto *texto = new QPlainTextEdit(&janela);
    texto->setObjectName(u"mmDESRPS"_s);
    texto->setPlainText(F(&imu, u"DESRPS"_s).AsString());
    Field &desrps = F(&imu, u"DESRPS"_s);
    // The window opens for a locked field too, so that a text longer than the cell can be read;
    // then nothing can be typed.
    texto->setReadOnly(desrps.ReadOnly());
    layout->addWidget(texto);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &janela);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, &janela, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    // Tests the lock again besides the answer, since OK is offered in a read-only window as well.
    // An emptied text is stored as null, not as an empty string.
    if (ExecModal(janela) == QDialog::Accepted && !desrps.ReadOnly()) {
        imu.Edit();
        const QString valor = texto->toPlainText();
        desrps.SetValue(valor.isEmpty() ? QVariant() : QVariant(valor));
        imu.Post();
    }
}

// ---------------------------------------------------------------- supplier taxes

void TfrmProduto::bt_IncluirImpostosFornecedoresClick()
{
    Query &ifo = *dm_->qrIFO;
    if (ifo.Editing())
        ifo.Post();
    // a row is kept only with its supplier (the data module drops one without): the supplier
    // lookup fills it, and the row shows in the grid for the rest to be typed
    ifo.Append();
    PreencheFornecedorIFO(QString(), QString());
    // The lookup leaves the row in edit. With a supplier it is posted; when the search was given
    // up or found nobody, CODFOR is empty and the new row is cancelled.
    if (ifo.Editing() && !Vazio(F(&ifo, u"CODFOR"_s)))
        ifo.Post();
    else if (ifo.Editing())
        ifo.Cancel();
}

void TfrmProduto::bt_ExcluirImpostosFornecedoresClick()
{
    Query &ifo = *dm_->qrIFO;
    if (!ifo.IsEmpty())
        ifo.Delete();
}

void TfrmProduto::DBIFOCODFORExit()
{
    Query &ifo = *dm_->qrIFO;
    // Does nothing outside an edit, so merely passing through the field never changes a stored
    // row.
    if (!ifo.Editing())
        return;
    const QString filfor = F(&ifo, u"FILFOR"_s).AsString();
    // Padded before the test on purpose: an empty code becomes six spaces, and the trimmed test
    // still sees it as empty.
    const QString codfor = F(&ifo, u"CODFOR"_s).AsString().trimmed().rightJustified(6, u' ');
    if (!filfor.trimmed().isEmpty() && !codfor.trimmed().isEmpty())
        PreencheFornecedorIFO(filfor, codfor);
}

// Fills the supplier's key, names and state of origin in the current row. With a blank key it asks
// the user through LocalizaFornecedor, which gives its answer in fil and cod. It leaves the row in
// edit, and the caller decides whether to post or cancel.
void TfrmProduto::PreencheFornecedorIFO(const QString &filfor, const QString &codfor)
{
    TdmProduto &d = *dm_;
    Query &ifo = *d.qrIFO;
    QString fil = filfor, cod = codfor;
    // Stays true when both keys were given, for then no search is needed.
    bool achou = true;
    {
        ifo.DisableControls();
        const auto liga = qScopeGuard([&ifo] { ifo.EnableControls(); });
        if (fil.trimmed().isEmpty() || cod.trimmed().isEmpty())
            achou = LocalizaFornecedor(fil, cod);
        if (achou) {
            if (!ifo.Editing())
                ifo.Edit();
            Query &pvd = *d.Provedor;
            // Closed before its parameters change, so that Open reads the supplier now wanted.
            pvd.Close();
            pvd.ParamByName(u"FILFOR"_s).SetAsString(fil);
            pvd.ParamByName(u"CODFOR"_s).SetAsString(cod.trimmed().rightJustified(6, u' '));
            pvd.ParamByName(u"TIPFOR"_s).SetAsString(u"F"_s);
            pvd.Open();
            Destrava nome(F(&ifo, u"NOMCLI"_s)), ultnom(F(&ifo, u"ULTNOM"_s));
            // A supplier that is not found clears the key and the names together. With CODFOR
            // empty, the callers that test it do not post the row.
            const bool existe = !pvd.IsEmpty();
            F(&ifo, u"FILFOR"_s).SetValue(existe ? F(&pvd, u"FILCLI"_s).Value() : QVariant());
            F(&ifo, u"CODFOR"_s).SetValue(existe ? F(&pvd, u"CODCLI"_s).Value() : QVariant());
            F(&ifo, u"NOMCLI"_s).SetValue(existe ? F(&pvd, u"NOMCLI"_s).Value() : QVariant());
            F(&ifo, u"ULTNOM"_s).SetValue(existe ? F(&pvd, u"ULTNOM"_s).Value() : QVariant());
            pvd.Close();
            // Reads the state of the address the register marks as the supplier's own, through
            // FILEND and NUMEND, and not just any of its addresses. When there is none, UF_ORI
            // keeps the value it had.
            Query q(&SessionConnection());
            q.SQL().Assign({u"SELECT TEND.SIGEST"_s, u"  FROM TT_CLI CLI"_s,
                            u"  JOIN TT_END TEND ON TEND.FILCLI = CLI.FILCLI AND TEND.CODCLI = CLI.CODCLI"_s,
                            u"   AND TEND.CODFIL = CLI.FILEND AND TEND.NUMEND = CLI.NUMEND"_s,
                            u" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI"_s});
            q.ParamByName(u"FILCLI"_s).SetAsString(fil);
            q.ParamByName(u"CODCLI"_s).SetAsString(cod.trimmed().rightJustified(6, u' '));
            q.Open();
            if (!q.IsEmpty())
                F(&ifo, u"UF_ORI"_s).SetValue(q.Fields(0).Value());
        }
    }
    // With the supplier and its state in place, the NCM model may have figures for them. The call
    // is made outside the block, after the controls are on again.
    gdIFornecedorFieldChanged(u"UF_ORI"_s);
}

// Brings the tax figures of the NCM's model product into the row when that product has the same
// supplier and state of origin. It needs branch, code, state and the product's NCM; while one is
// blank it returns and the row keeps its figures.
void TfrmProduto::gdIFornecedorFieldChanged(const QString &campo)
{
    const QString nome = campo.toUpper();
    if (nome != u"FILFOR"_s && nome != u"CODFOR"_s && nome != u"UF_ORI"_s)
        return;
    Query &ifo = *dm_->qrIFO;
    const QString filfor = F(&ifo, u"FILFOR"_s).AsString();
    const QString codfor = F(&ifo, u"CODFOR"_s).AsString().trimmed().rightJustified(6, u' ');
    const QString uf = F(&ifo, u"UF_ORI"_s).AsString();
    const QString codncm = F(dm_->Produto, u"CODNCM"_s).AsString();
    if (filfor.trimmed().isEmpty() || codfor.trimmed().isEmpty() || uf.trimmed().isEmpty()
        || codncm.trimmed().isEmpty())
        return;
    // A query shared through the data module, so it is closed before use and again on every way
    // out. Nothing called in between may use it.
    Query &q = *dm_->qrUsoGeral;
    q.Close();
    q.SQL().Assign({u"SELECT IFO.*"_s, u"  FROM TT_NCM NCM"_s,
                    u"  JOIN TT_IFO IFO ON IFO.FILMAT = NCM.FILMAT AND IFO.CODMAT = NCM.CODMAT"_s,
                    u" WHERE NCM.CODNCM = :CODNCM AND IFO.FILFOR = :FILFOR AND IFO.CODFOR = :CODFOR"_s,
                    u"   AND IFO.UF_ORI = :UF_ORI"_s});
    q.ParamByName(u"CODNCM"_s).SetAsString(codncm);
    q.ParamByName(u"FILFOR"_s).SetAsString(filfor);
    q.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    q.ParamByName(u"UF_ORI"_s).SetAsString(uf);
    q.Open();
    const auto fecha = qScopeGuard([&q] { q.Close(); });
    // No matching model row leaves what the user typed. When there is one, all ten fields below
    // are replaced, nulls included.
    if (q.IsEmpty())
        return;
    if (!ifo.Editing())
        ifo.Edit();
    for (const char *c : {"FLGSUB", "ICMTIP", "PERIPI", "PERICM_INT_ORIG", "PERICM_INT_DEST", "PERICM_FOR_DEST",
                          "REDICM", "FLGRED_ICM_P_ST", "PERMVA", "ORIPRO"})
        F(&ifo, QString::fromLatin1(c)).SetValue(F(&q, QString::fromLatin1(c)).Value());
}

void TfrmProduto::DBIFOUF_ORIDropDown()
{
    // On an empty grid there is no supplier to ask about, so all the states are offered.
    Query &ifo = *dm_->qrIFO;
    if (ifo.Active() && !ifo.IsEmpty())
        PreencheUFOrigem(F(&ifo, u"FILFOR"_s).AsString(), F(&ifo, u"CODFOR"_s).AsString(), DBIFOUF_ORI);
    else
        PreencheUFOrigem(QString(), QString(), DBIFOUF_ORI);
}

void TfrmProduto::bt_ReplicarImpostosFornecedorClick()
{
    Query &p = *dm_->Produto;
    const QString filmar = F(&p, u"FILMAR"_s).AsString(), codmar = F(&p, u"CODMAR"_s).AsString();
    if (filmar.trimmed().isEmpty() || codmar.trimmed().isEmpty()) {
        ExibeMensagem(kSemProdutor, kAviso, TipoMensagem::Aviso);
        return;
    }
    // The figures come from the state rows, so without any there is nothing to copy.
    if (dm_->qrIUF->IsEmpty())
        return;
    // A pending supplier row is posted first, because the copy filters the query and moves its
    // cursor.
    if (dm_->qrIFO->Editing())
        dm_->qrIFO->Post();
    CopiaImpostosEstaduaisProdutor(filmar, codmar);
}

// Turns a rate's code into the text of its list item up to the first tab. Null, unknown codes and
// a missing combo all give an empty text.
QString TfrmProduto::textoAliquota(const QVariant &resicm) const
{
    if (!resicm.isValid() || resicm.isNull())
        return {};
    const auto *combo = findChild<QComboBox *>(u"DBRESICM"_s);
    const int i = combo ? combo->findData(resicm) : -1;
    return i < 0 ? QString() : combo->itemText(i).section(u'\t', 0, 0);
}

// Gives the internal reduction as text for a key of the reduction table. When it finds one, qrIRE
// is left on that row, and mostraTextosIUF relies on this to read REDCON from it.
QString TfrmProduto::textoReducao(const QVariant &redali) const
{
    Query &ire = *dm_->qrIRE;
    if (!redali.isValid() || redali.isNull() || redali.toString().isEmpty())
        return {};
    if (!ire.Active())
        ire.Open();
    return ire.Locate(u"CODTAB"_s, redali) ? F(&ire, u"ICMSRE"_s).AsString() : QString();
}

// none
void TfrmProduto::mostraTextosIUF()
{
    Query &iuf = *dm_->qrIUF;
    // Called first, since REDCON below is read from the row this lookup stops on.
    const QString reducao = textoReducao(F(&iuf, u"REDALI"_s).Value());   // (the list then stands on its row)
    const QString aliquota = textoAliquota(F(&iuf, u"RESICM"_s).Value());
    // These fields only show what the codes mean and may be locked, so each is opened for its
    // write. The row must already be in edit, and the caller posts it.
    const auto poe = [&iuf](const QString &campo, const QVariant &valor) {
        Field &f = F(&iuf, campo);
        Destrava livre(f);
        f.SetValue(valor);
    };
    poe(u"ICMSRE"_s, reducao.isEmpty() ? QVariant() : QVariant(reducao));
    poe(u"REDCON"_s, reducao.isEmpty() ? QVariant() : F(dm_->qrIRE, u"REDCON"_s).Value());
    poe(u"ICM_RESICM"_s, aliquota.isEmpty() ? QVariant() : QVariant(aliquota));
}

// none
void TfrmProduto::copiaIUFparaIFO()
{
    Query &ifo = *dm_->qrIFO;
    Query &iuf = *dm_->qrIUF;
    // Works on the rows both queries stand on: the caller must first place qrIUF on the source
    // state and qrIFO on the row to fill. It posts the supplier row itself.
    if (!ifo.Editing())
        ifo.Edit();
    F(&ifo, u"ICMTIP"_s).SetValue(F(&iuf, u"SUBTRI"_s).Value());
    // Turns the state row's code into the grid's check box: "R" gives "T", and "D" or an empty
    // field gives "F".
    F(&ifo, u"FLGSUB"_s).SetAsString(F(&iuf, u"CALSUB"_s).AsString() == u"R"_s ? u"T"_s : u"F"_s);
    F(&ifo, u"FLGRED_ICM_P_ST"_s).SetValue(F(&iuf, u"REDICM"_s).Value());
    // the rate and the internal reduction are the numbers their lists write for the row's codes
    // (the texts the row shows may be of another code, or none)
    const QVariant taxa = NumeroDoTexto(textoAliquota(F(&iuf, u"RESICM"_s).Value()));
    F(&ifo, u"PERICM_INT_ORIG"_s).SetValue(taxa);
    F(&ifo, u"PERICM_INT_DEST"_s).SetValue(taxa);
    F(&ifo, u"REDICM"_s).SetValue(NumeroDoTexto(textoReducao(F(&iuf, u"REDALI"_s).Value())));
    F(&ifo, u"PERMVA"_s).SetValue(F(&iuf, u"MVAVEN"_s).Value());
    ifo.Post();
}

// Adds a row for the producer with origem as its state and with the taxes of the state row fonte,
// which may be another state. Returns false, before anything is appended, when fonte is empty or
// has no state row.
bool TfrmProduto::acrescentaIFOProdutor(const QString &filmar, const QString &codmar, const QString &origem,
                                        const QString &fonte)
{
    Query &iuf = *dm_->qrIUF;
    Query &ifo = *dm_->qrIFO;
    if (fonte.isEmpty() || !iuf.Locate(u"ESTADO"_s, fonte))
        return false;
    ifo.Append();
    F(&ifo, u"FILFOR"_s).SetAsString(filmar);
    F(&ifo, u"CODFOR"_s).SetAsString(codmar);
    // Must come before UF_ORI is set: the lookup writes the state of the supplier's own address
    // there, and the next line replaces it with the origin wanted.
    DBIFOCODFORExit();
    F(&ifo, u"UF_ORI"_s).SetAsString(origem);
    F(&ifo, u"ORIPRO"_s).SetValue(F(dm_->Produto, u"ORIPRO"_s).Value());
    copiaIUFparaIFO();
    return true;
}

void TfrmProduto::CopiaImpostosEstaduaisProdutor(const QString &filmar, const QString &codmar)
{
    Query &ifo = *dm_->qrIFO;
    Query &iuf = *dm_->qrIUF;
    // The state whose taxes stand in for origins that have no state row of their own.
    const QString ufTrabalho = UFFilial(FilialTrabalho);
    std::unique_ptr<Query> ufs;
    ifo.DisableControls();
    // Removes the filter before the controls come on, so the grid shows all the suppliers again.
    // It also runs if a lookup or a post throws.
    const auto fim = qScopeGuard([&] {
        ifo.SetFiltered(false);
        ifo.SetFilter(QString());
        ifo.EnableControls();
    });
    // Narrows the rows to the producer's, so the search and the changes below do not reach other
    // suppliers.
    ifo.SetFilter(u"FILFOR = '"_s + filmar + u"' AND CODFOR = '"_s + codmar + u"'"_s);
    ifo.SetFiltered(true);
    ufs = UFsEnderecos(filmar, codmar);
    for (; !ufs->Eof(); ufs->Next()) {
        const QString uf = ufs->Fields(0).AsString();
        // For example, a producer with addresses in SP and MG, a working branch in SP, and state
        // rows for SP only. SP takes its own row's taxes, in the existing supplier row or a new
        // one; MG, if it has no supplier row, gets a new one with SP's taxes. A supplier row whose
        // state has no state row is left alone.
        if (ifo.Locate(u"UF_ORI;FILFOR;CODFOR"_s, {uf, filmar, codmar})) {
            if (iuf.Locate(u"ESTADO"_s, uf)) {
                ifo.Edit();
                copiaIUFparaIFO();
            }
        } else if (iuf.Locate(u"ESTADO"_s, uf)) {
            acrescentaIFOProdutor(filmar, codmar, uf, uf);
        } else {
            acrescentaIFOProdutor(filmar, codmar, uf, ufTrabalho);
        }
    }
}

// ---------------------------------------------------------------- the NCM model

bool TfrmProduto::EhModeloNCM(const QString &filmat, const QString &codmat)
{
    Query q(&SharedDatabase());
    q.SQL().SetText(u"SELECT COUNT(*) AS MODELO FROM TT_NCM WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
    q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    q.Open();
    // A product may be the model of more than one NCM, and one is enough.
    return q.Fields(0).AsInteger() > 0;
}

void TfrmProduto::ck_ModeloParaNCMClick()
{
    CaixaModeloClicada(ui->ck_ModeloParaNCM, ui->ck_ModeloParaNCM, ui->ck_AplicarParaNCM);
}

void TfrmProduto::ck_AplicarParaNCMClick()
{
    CaixaModeloClicada(ui->ck_AplicarParaNCM, ui->ck_ModeloParaNCM, ui->ck_AplicarParaNCM);
}

// Finds the NCM's model product, then either copies it to the other products in the database (modo
// 1) or offers to load it into the product on screen. An NCM without a model row ends here
// silently.
void TfrmProduto::AplicaModeloNCM(int modo, const QString &codncm)
{
    Connection &db = SharedDatabase();
    QString filmat, codmat;
    {
        Query ncm(&db);
        ncm.SQL().SetText(u"SELECT FILMAT, CODMAT FROM TT_NCM WHERE CODNCM = :CODNCM"_s);
        ncm.ParamByName(u"CODNCM"_s).SetAsString(codncm);
        ncm.Open();
        if (ncm.IsEmpty())
            return;
        filmat = F(&ncm, u"FILMAT"_s).AsString();
        codmat = F(&ncm, u"CODMAT"_s).AsString();
    }
    // The row exists but names no product, so there is nothing to copy in either mode and the user
    // is told.
    if (filmat.trimmed().isEmpty() || codmat.trimmed().isEmpty()) {
        ExibeMensagem(kSemModelo, kAviso, TipoMensagem::Aviso);
        return;
    }
    // Leaves before the checks below, which concern the product on screen. In this mode no
    // question is asked.
    if (modo == 1) {
        aplicaModeloNoBanco(filmat, codmat, codncm);
        return;
    }
    Query &p = *dm_->Produto;
    // The product on screen is itself the model, and loading it would only replace its values with
    // the stored ones.
    if (filmat == F(&p, u"FILMAT"_s).AsString() && codmat == F(&p, u"CODMAT"_s).AsString())
        return;
    if (ExibeMensagem(kCarregaModelo, kAviso, TipoMensagem::Pergunta) != 6)
        return;
    // All four reads use the model's key and are open before the first change, so a query that
    // fails leaves the cached rows untouched.
    const auto abre = [&](const QString &sql) {
        auto q = std::make_unique<Query>(&db);
        q->SQL().SetText(sql);
        q->ParamByName(u"FILMAT"_s).SetAsString(filmat);
        q->ParamByName(u"CODMAT"_s).SetAsString(codmat);
        q->Open();
        return q;
    };
    // The same lists name the columns here and the fields copied in aplicaModeloNaTela, so a field
    // added to a list is both read and written.
    const auto federais = abre(u"SELECT "_s + (kFederaisCodigo + kFederaisTexto + kFederaisNumero).join(u", "_s)
                               + u" FROM TT_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
    const auto municipais = abre(u"SELECT * FROM TT_IMU WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
    const auto estaduais = abre(u"SELECT * FROM TT_IUF WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
    // Brings the names and the origin's description the grid needs, which TT_IFO does not hold.
    // The LEFT JOIN keeps suppliers whose origin has no description.
    const auto fornecedores = abre(uR"(SELECT IFO.*, CLI.NOMCLI, CLI.ULTNOM, DOM.DESDOM AS DESORI
  FROM TT_IFO IFO
       JOIN TT_CLI CLI ON CLI.FILCLI = IFO.FILFOR AND CLI.CODCLI = IFO.CODFOR
       LEFT JOIN TT_DOM DOM ON DOM.CODARQ = 'PRO' AND DOM.NOMCPO = 'ORIPRO' AND TRIM(DOM.CODSTR) = TRIM(IFO.ORIPRO)
 WHERE IFO.FILMAT = :FILMAT AND IFO.CODMAT = :CODMAT
 ORDER BY IFO.FILFOR, IFO.CODFOR, IFO.UF_ORI)"_s);
    aplicaModeloNaTela(*federais, *municipais, *estaduais, *fornecedores);
}

// Replaces the taxes of the product on screen with the model's, in the cached rows only. State and
// supplier rows are deleted and made again, while city rows are changed in place. The product's
// own key goes into each new row, never the model's.
void TfrmProduto::aplicaModeloNaTela(Query &federais, Query &municipais, Query &estaduais, Query &fornecedores)
{
    TdmProduto &d = *dm_;
    Query &p = *d.Produto;
    const QString filmat = F(&p, u"FILMAT"_s).AsString(), codmat = F(&p, u"CODMAT"_s).AsString();
    if (!federais.IsEmpty()) {
        if (!p.Editing())
            p.Edit();
        // Texts and codes follow the model even when it has none, so a null there clears the
        // product's value. The numbers below are copied only when the model has one.
        for (const QString &c : kFederaisTexto + kFederaisCodigo)
            F(&p, c).SetValue(F(&federais, c).Value());
        for (const QString &c : kFederaisNumero)
            if (!F(&federais, c).IsNull())
                F(&p, c).SetValue(F(&federais, c).Value());
    }

    Query &iuf = *d.qrIUF;
    iuf.DisableControls();
    {
        const auto liga = qScopeGuard([&iuf] { iuf.EnableControls(); });
        if (iuf.Editing())
            iuf.Post();
        // No Next in the loop: each Delete removes the current row, and the loop ends when none is
        // left.
        for (iuf.First(); !iuf.IsEmpty();)
            iuf.Delete();
        Field &persrv = F(&iuf, u"PERSRV"_s);
        // The lock on PERSRV tells whether the field applies to this product. It is read before
        // the copy, because Destrava opens the fields while the rows are written.
        const bool servico = !persrv.ReadOnly();
        for (estaduais.First(); !estaduais.Eof(); estaduais.Next()) {
            iuf.Append();
            F(&iuf, u"FILMAT"_s).SetAsString(filmat);
            F(&iuf, u"CODMAT"_s).SetAsString(codmat);
            for (const QString &c : kColunasIUFModelo) {
                if (c == u"PERSRV"_s && !servico)
                    continue;
                // An empty CFOP in the model is passed over, so the new row keeps what it started
                // with.
                if (c == u"CODCFP"_s && Vazio(F(&estaduais, c)))
                    continue;
                // livre lives for one turn of the loop, so each field is locked again before the
                // next one is written.
                Field &f = F(&iuf, c);
                Destrava livre(f);
                f.SetValue(F(&estaduais, c).Value());
            }
            const int regesp = F(&iuf, u"REGESP"_s).AsInteger();
            const QString estado = F(&iuf, u"ESTADO"_s).AsString();
            // Neither field is among the copied columns, so both are worked out from the state and
            // regime just written: SP with REGESP 1 gives "SP (Especial)" and "T".
            F(&iuf, u"NOMEST"_s).SetAsString(regesp == 1 ? estado + u" (Especial)"_s : estado);
            F(&iuf, u"ESPECIAL"_s).SetValueOverReadOnly(regesp == 0 ? u"F"_s : u"T"_s);
            // Needs RESICM and REDALI already in the row, since it makes the texts from these
            // codes.
            mostraTextosIUF();
            iuf.Post();
        }
        iuf.First();
    }
    // The cursor now stands on another row, made while the controls were off, so flags and titles
    // are set for it.
    gdIUFRowChanged();

    Query &imu = *d.qrIMU;
    for (municipais.First(); !municipais.Eof(); municipais.Next()) {
        // Only cities the product already has are filled. A city found only in the model is
        // skipped, and one the model lacks keeps its values.
        if (!imu.Locate(u"CODCID"_s, F(&municipais, u"CODCID"_s).Value()))
            continue;
        imu.Edit();
        for (const QString &c : kColunasIMUModelo) {
            Field &f = F(&imu, c);
            // Needed for a product that is not a service, whose city fields are locked against
            // typing but still follow the model.
            Destrava livre(f);
            f.SetValue(F(&municipais, c).Value());
        }
        imu.Post();
    }
    imu.First();

    Query &ifo = *d.qrIFO;
    ifo.DisableControls();
    // Lives until the method ends, so the grid comes back with the rows complete and the cursor on
    // the first.
    const auto liga = qScopeGuard([&ifo] { ifo.EnableControls(); });
    if (ifo.Editing())
        ifo.Post();
    for (ifo.First(); !ifo.IsEmpty();)
        ifo.Delete();
    for (fornecedores.First(); !fornecedores.Eof(); fornecedores.Next()) {
        ifo.Append();
        F(&ifo, u"FILMAT"_s).SetAsString(filmat);
        F(&ifo, u"CODMAT"_s).SetAsString(codmat);
        // The load made both names read-only; they stay open until this row has been posted.
        Destrava nome(F(&ifo, u"NOMCLI"_s)), ultnom(F(&ifo, u"ULTNOM"_s));
        for (const QString &c : kColunasIFOModelo + QStringList{u"NOMCLI"_s, u"ULTNOM"_s, u"DESORI"_s})
            F(&ifo, c).SetValue(F(&fornecedores, c).Value());
        ifo.Post();
    }
    ifo.First();
}

// Mode 1: one statement per table over every other product of the NCM, the model's values read
// by the server (nothing typed reaches the text): the federal fields (an empty model number
// leaves the product's), then the state rows brought to the model's (a product's own PERFCP
// stays with its state), the city and supplier rows replaced by copies of the model's.
void TfrmProduto::CopiaModeloNCM(Connection &db, const QString &filmat, const QString &codmat, const QString &codncm)
{
    // the keys are bound once per use, each cast, so the server deduces one type for each
    const QString outros = u"PRO.CODNCM = CAST(:CODNCM AS VARCHAR) AND (PRO.FILMAT <> CAST(:FILMAT AS VARCHAR) OR "
                           u"PRO.CODMAT <> CAST(:CODMAT AS VARCHAR))"_s;
    QStringList atribuicoes;
    for (const QString &c : kFederaisCodigo)
        atribuicoes << c + u" = COALESCE(NULLIF(TRIM(M."_s + c + u"), ''), '0')"_s;
    for (const QString &c : kFederaisTexto)
        atribuicoes << c + u" = M."_s + c;
    for (const QString &c : kFederaisNumero)
        atribuicoes << c + u" = COALESCE(M."_s + c + u", PRO."_s + c + u")"_s;
    const auto prefixa = [](const QStringList &colunas, const QString &prefixo) {
        QStringList r;
        for (const QString &c : colunas)
            r << prefixo + c;
        return r.join(u", "_s);
    };
    QStringList mantidas;
    // The state and the regime are part of the key the conflict is found by, so they are left out
    // of the update. PERFCP is not in the list at all, which is what keeps a product's own value.
    for (const QString &c : kColunasIUFModelo)
        if (c != u"ESTADO"_s && c != u"REGESP"_s)
            mantidas << c + u" = EXCLUDED."_s + c;
    // Expects the alias M for the table the model's rows are read from.
    const QString modelo = u"M.FILMAT = CAST(:FILMAT AS VARCHAR) AND M.CODMAT = CAST(:CODMAT AS VARCHAR)"_s;
    // The order counts. The state delete removes only the states the model lacks, so the insert
    // after it meets the remaining ones and updates them in place. City and supplier rows are all
    // deleted before their insert, so a model without any leaves the other products without any as
    // well.
    const QStringList comandos{
        u"UPDATE TT_PRO PRO SET "_s + atribuicoes.join(u", "_s) + u" FROM TT_PRO M WHERE "_s + modelo + u" AND "_s
            + outros,
        u"DELETE FROM TT_IUF IUF USING TT_PRO PRO WHERE IUF.FILMAT = PRO.FILMAT AND IUF.CODMAT = PRO.CODMAT AND "_s
            + outros
            + u" AND NOT EXISTS (SELECT 1 FROM TT_IUF M WHERE "_s + modelo
            + u" AND M.ESTADO = IUF.ESTADO AND M.REGESP = IUF.REGESP)"_s,
        u"INSERT INTO TT_IUF (FILMAT, CODMAT, "_s + kColunasIUFModelo.join(u", "_s) + u") SELECT PRO.FILMAT, PRO.CODMAT, "_s
            + prefixa(kColunasIUFModelo, u"M."_s) + u" FROM TT_PRO PRO CROSS JOIN TT_IUF M WHERE "_s + modelo
            + u" AND "_s + outros + u" ON CONFLICT (FILMAT, CODMAT, ESTADO, REGESP) DO UPDATE SET "_s
            + mantidas.join(u", "_s),
        u"DELETE FROM TT_IMU IMU USING TT_PRO PRO WHERE IMU.FILMAT = PRO.FILMAT AND IMU.CODMAT = PRO.CODMAT AND "_s
            + outros,
        u"INSERT INTO TT_IMU (FILMAT, CODMAT, CODCID, ATU_EM, "_s + kColunasIMUModelo.join(u", "_s)
            + u") SELECT PRO.FILMAT, PRO.CODMAT, M.CODCID, M.ATU_EM, "_s + prefixa(kColunasIMUModelo, u"M."_s)
            + u" FROM TT_PRO PRO CROSS JOIN TT_IMU M WHERE "_s + modelo + u" AND "_s + outros,
        u"DELETE FROM TT_IFO IFO USING TT_PRO PRO WHERE IFO.FILMAT = PRO.FILMAT AND IFO.CODMAT = PRO.CODMAT AND "_s
            + outros,
        u"INSERT INTO TT_IFO (FILMAT, CODMAT, "_s + kColunasIFOModelo.join(u", "_s) + u") SELECT PRO.FILMAT, PRO.CODMAT, "_s
            + prefixa(kColunasIFOModelo, u"M."_s) + u" FROM TT_PRO PRO CROSS JOIN TT_IFO M WHERE "_s + modelo
            + u" AND "_s + outros,
    };
    // Commit is reached only when the last statement has gone through, so the changes to the four
    // tables stand or fall together.
    UnitOfWork unidade(db, UnitOfWork::WhenOpen::Savepoint);
    // the other products first, in a fixed order: a station editing one of them makes this
    // wait (bounded by the connection's lock limit), never deadlock
    Query trava(&db);
    trava.SQL().SetText(u"SELECT PRO.FILMAT, PRO.CODMAT FROM TT_PRO PRO WHERE "_s + outros
                        + u" ORDER BY PRO.FILMAT, PRO.CODMAT FOR UPDATE"_s);
    Query q(&db);
    trava.ParamByName(u"CODNCM"_s).SetAsString(codncm);
    trava.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    trava.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    trava.Open();
    // Every command names all three keys, so one binding serves them all. The query is closed
    // before its text changes.
    for (const QString &sql : comandos) {
        q.Close();
        q.SQL().SetText(sql);
        q.ParamByName(u"CODNCM"_s).SetAsString(codncm);
        q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
        q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
        q.ExecSQL();
    }
    unidade.Commit();
}

void TfrmProduto::aplicaModeloNoBanco(const QString &filmat, const QString &codmat, const QString &codncm)
{
    // The wait cursor lives inside the try, so it is gone before a handler shows its message. An
    // EAbort ends the copy without a word, and its handler must come before the general one.
    try {
        WaitCursor espera;
        CopiaModeloNCM(SharedDatabase(), filmat, codmat, codncm);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // a lock waited out says so in Portuguese already; the server's other errors are
        // translated by the database-error form
        const auto *bd = dynamic_cast<const EDatabaseError *>(&e);
        if (bd && !bd->SqlState().isEmpty() && !dynamic_cast<const ELockTimeout *>(bd) && TfrmMsgDBError::Instancia())
            TfrmMsgDBError::Instancia()->TrataExcecao(this, e, kErroImpostos);
        else
            ExibeMensagem(kErroImpostos + ExceptionText(e), u"Erro"_s, TipoMensagem::Erro);
    }
}
