// TfrmProduto, the grade items of the product: the grade chosen for the product, the item grid
// with its editors and tool bar, the values of a new item, the rules of each item field, the
// units of sale and purchase, the row change, pasting, replicating a value to the other items
// and the column marks. Everything here changes only the cached rows of dmProduto; the save
// writes them.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QByteArray>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMimeData>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;
const QString kTrocaGrade = u"Para alterar este item, siga os seguintes passos:\r\n- Elimine todos os itens de grade.\r\n"
                            u"- Altere a grade e inclua os novos itens."_s;
const QString kDuplicada = u"\n\rEsta grade já foi informada para este produto."_s;
const QString kRemovida = u"\n\rEsta grade foi excluída deste produto e só poderá ser informada de novo depois de "
                          u"gravar o produto."_s;
const QString kDivisao = u"Não é possível alterar a divisão e subdivisão.\r\nCaso deseje exclua e inclua outro item."_s;
const QString kValcon = u"Alteração no Valor de Conversão pode comprometer a situação de estoque, não refletindo nos "
                        u"pedidos em aberto."_s;
const QString kDecimais = u"Produto cadastrado para não aceitar decimais"_s;
const QString kSem380 = u"Usuário sem permissão 380"_s;
const QString kAvisoUnidade = u"Alteração na Unidade de Venda pode comprometer a situação de estoque, não refletindo nos "
                              u"pedidos em aberto."_s;
const QString kReplicaDivisao = u"Só é permitido replicar divisão ao cadastrar novos produtos."_s;
const QString kNaoReplica = u"Este tipo de dado não pode ser replicado."_s;

// The grid's columns: field, width in characters, title ("~" a line break), group.
struct Coluna {
    const char *campo;
    int largura;
    const char *titulo;
    // Only the four measure columns (volume, height, width, depth) name a group; the default empty
    // text leaves the others without one.
    const char *grupo = "";
};
// The order here is the order the columns have in the grid, since criaGrade turns each entry into
// one column text and hands the list over as it stands.
const Coluna kColunasGrade[] = {
    {"COPIAR", 6, "Copiar"},
    {"GRAATI", 3, ""},
    {"REFPRO", 20, "Referência"},
    {"CODCOR", 14, "Divisão"},
    {"CODTAM", 12, "Subdivisão"},
    {"PESLIQ", 9, "Peso~Líquido"},
    {"PESBRU", 9, "Peso~Bruto"},
    {"BALTAR", 9, "Tara para~Balança"},
    {"PROMOC", 9, "Promocional"},
    {"MINQTD", 9, "Estoque~Mínimo"},
    {"PTOQTD", 9, "Ponto~Pedido"},
    {"QTDREP", 11, "Quantidade~Reposição"},
    {"QTDMUL", 10, "Quantidade Múltipla"},
    {"DESIDE", 9, "Desconto~Ideal (%)"},
    {"DESMAX", 9, "Desconto~Máximo (%)"},
    {"LOCALI", 14, "Localização"},
    {"PERLUC", 8, "% de Lucro"},
    {"PERCOM", 8, "Comissão (%)"},
    {"TEMREP", 10, "Tempo Médio~Reposição"},
    {"CUSREP", 10, "Custo de~Reposição"},
    {"DATCOM", 11, "Última~Compra"},
    {"ICMCOM", 11, "% ICMS Última~Compra"},
    {"IPICOM", 11, "% IPI Última~Compra"},
    {"TIPVAL", 11, "Garantia~Expressa em:"},
    {"VALIDA", 9, "Garantia~Validade"},
    {"VOLUNI", 7, "Volume~Único"},
    {"UNIDAD", 9, "Unidade~para Venda"},
    {"UNIFOR", 9, "Unidade~para Compra"},
    {"VALCON", 9, "Fator de~Conversão"},
    {"CUSFRE", 9, "Custo do~Frete"},
    {"QTDEMB", 9, "Conteúdo~da Embalagem"},
    {"UNIAPL", 9, "Unidade~da Aplicação"},
    {"UNIEMB", 9, "Unidade~da Embalagem"},
    {"CONAPL", 9, "Conversão~Emb. e Apl."},
    {"USABON", 7, "Usa bônus?"},
    {"QTDBON", 9, "Quantidade bônus"},
    {"FORLIN", 7, "Fora~de Linha"},
    {"PREPSI", 9, "Preço Psicológico"},
    {"MARKUP", 8, "Markup"},
    {"ORICUS", 8, "Origem dos Custos"},
    {"DOCUME", 16, "Documento"},
    {"DATA", 16, "Data"},
    {"PRECOM", 10, "Preço de~Compra"},
    {"ICMCUS", 8, "% ICMS custo"},
    {"IPICUS", 8, "% IPI custo"},
    {"OUTCUS", 8, "Outros"},
    {"PERFRE", 8, "% Frete"},
    {"VLRFRE", 9, "Valor do~Frete"},
    {"ALIFRE", 8, "% ICMS do Frete"},
    {"ICMTIP", 14, "Tipo de Tributação"},
    {"DACCUS", 9, "% de Desc/Acrés"},
    {"AFICUS", 10, "% Acréscimo~Financeiro"},
    {"ULTBAS", 10, "% de Redução~Base ICMS"},
    {"MVACOM", 9, "% MVA~para compra"},
    {"PREFIS", 9, "Preço Fiscal"},
    {"VOLUME", 9, "Volume~(m³)", "Medida"},
    {"ALTURA", 8, "Altura~(cm)", "Medida"},
    {"LARGUR", 8, "Largura~(cm)", "Medida"},
    {"PROFUN", 10, "Profundidade~(cm)", "Medida"},
    {"DESTAQ", 8, "Destaque"},
    {"FILRES", 9, "Filial de~Reserva"},
    {"PERTOLREP", 10, "Margem de ~ Tolerância (%)"},
    {"VLRTOLREP", 10, "Margem de ~ Tolerância "},
    {"PERIND", 10, "% Comissão~ para Indicador"},
    {"GRAABC", 9, "Classif. Grade ABC"},
    {"GRAXYZ", 9, "Classif. Grade XYZ"},
    {"ENVECO", 9, "Envia para~E-commerce?"},
    {"IMGGRU", 24, "Imagem~para o PDV"},
    {"MAXPAR", 9, "Máximo de~parcelas"},
};

// The columns the user may change (VALCON and UNIDAD besides, without a balance subdivision).
const QStringList kEditaveis{
    u"REFPRO"_s, u"CODCOR"_s, u"CODTAM"_s, u"PESLIQ"_s, u"PESBRU"_s, u"BALTAR"_s, u"PROMOC"_s, u"PREPSI"_s,
    u"MARKUP"_s, u"MINQTD"_s, u"PTOQTD"_s, u"DESIDE"_s, u"DESMAX"_s, u"LOCALI"_s, u"PERLUC"_s, u"TEMREP"_s,
    u"PRECOM"_s, u"CUSREP"_s, u"TIPVAL"_s, u"VALIDA"_s, u"VOLUNI"_s, u"UNIEMB"_s, u"QTDEMB"_s, u"FORLIN"_s,
    u"UNIAPL"_s, u"CONAPL"_s, u"OBSERV"_s, u"CUSFRE"_s, u"UNIFOR"_s, u"QTDREP"_s, u"DACCUS"_s, u"AFICUS"_s,
    u"ICMTIP"_s, u"ICMCUS"_s, u"VOLUME"_s, u"IPICUS"_s, u"OUTCUS"_s, u"PERFRE"_s, u"ALIFRE"_s, u"VLRFRE"_s,
    u"COPIAR"_s, u"MVACOM"_s, u"PREFIS"_s, u"QTDMUL"_s, u"DESTAQ"_s, u"ALTURA"_s, u"LARGUR"_s, u"PROFUN"_s,
    u"USABON"_s, u"QTDBON"_s, u"PERTOLREP"_s, u"VLRTOLREP"_s, u"PERIND"_s, u"ENVECO"_s, u"IMGGRU"_s, u"MAXPAR"_s,
    // the branch of reservation only through its combo, never typed
    u"FILRES"_s};
// criaGrade leaves these two writable as columns; whether a cell really opens is decided cell by
// cell through unidadeLivre_, because it depends on the grade chosen and not on the column.
const QStringList kUnidadeVenda{u"VALCON"_s, u"UNIDAD"_s};
// Shown as check boxes holding "T" or "F". The tool bar menus mark whole columns for the first two
// and for FORLIN and PREPSI, not for the others.
const QStringList kMarcas{u"COPIAR"_s, u"PROMOC"_s, u"VOLUNI"_s, u"FORLIN"_s, u"PREPSI"_s,
                          u"DESTAQ"_s, u"USABON"_s, u"ENVECO"_s};
// Typing in one of these makes gdGradeFieldChanged stamp the item's cost as manual, so a new cost
// column the user may type belongs in this list too.
const QStringList kCustos{u"PRECOM"_s, u"ICMCUS"_s, u"IPICUS"_s, u"OUTCUS"_s, u"VLRFRE"_s,
                          u"PERFRE"_s, u"ALIFRE"_s, u"ICMTIP"_s, u"DACCUS"_s, u"AFICUS"_s};
// The four share the unit list of cb_Unidad in the grid, and a value given to one of them fills
// those of the four still null.
const QStringList kUnidades{u"UNIDAD"_s, u"UNIFOR"_s, u"UNIAPL"_s, u"UNIEMB"_s};
// the replenishment tolerances: written only with permission 380
const QStringList kTolerancias{u"PERTOLREP"_s, u"VLRTOLREP"_s};
constexpr int kPermissaoTolerancia = 380;
// True when the field is a tolerance and the user lacks the permission. The name is tested first,
// so the permission is asked only for those two fields. Cell editing, cell colour, pasting,
// replication and the field rules all rely on this one test.
bool ToleranciaFechada(const QString &campo)
{
    return kTolerancias.contains(campo, Qt::CaseInsensitive) && !TemPermissao(kPermissaoTolerancia);
}

// Gives the field of the row the query stands on, so a value needed after moving to another row
// must be copied out first, as CopiaItemAnterior does.
Field &F(Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)); }
// Null and text made of blanks count as empty; a zero does not, so a division with code 0 is a
// chosen one.
bool Vazio(const Field &f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }
// No item at all: a row being inserted counts as one.
bool SemItens(const Query &q) { return !q.Active() || (q.IsEmpty() && !q.Editing()); }
// An item not saved yet: being inserted, or appended to the cache and not written.
bool ItemNovo(const Query &q) { return q.State() == DataSetState::Insert || q.RowUpdateStatus() == UpdateStatus::Inserted; }
// The flags of a new item: those still empty clear, the item active, the psychological price on.
void MarcasItemNovo(Query &g)
{
    // Flags that already hold a value stay, which is how a USABON copied from the item above
    // survives this call.
    for (const char *c : {"PROMOC", "VOLUNI", "FORLIN", "USABON", "ENVECO"})
        if (F(g, c).IsNull())
            F(g, c).SetValue(u"F"_s);
    if (F(g, "GRAATI").IsNull())
        F(g, "GRAATI").SetValue(u"T"_s);
    // Written without testing for null, unlike the flags above: a new item ends with the
    // psychological price on whatever it held before.
    F(g, "PREPSI").SetValue(u"T"_s);
}
// Appends a row and posts it, so the grid shows it for its cells to be typed.
void NovaLinha(Query &q)
{
    // The row is posted still blank. It goes on counting as new for ItemNovo through its update
    // status, though the query is no longer in insert state.
    q.Append();
    q.Post();
}
// A combo's value as an integer, 0 when it is not a number.
int ValorInteiro(const QComboBox *c)
{
    // No choice, text that is no number and the real code 0 all give 0, so a caller that must tell
    // them apart has to look at the combo's text or index as well.
    bool ok = false;
    const int v = c->currentData().toString().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Runs an action on each event of a control (key releases, focus changes).
class EventosControle : public QObject {
public:
    // The owner is also the QObject parent, so the filter lives exactly as long as the control it
    // watches and nobody has to delete it.
    EventosControle(QObject *dono, std::function<void(QEvent *)> acao) : QObject(dono), acao_(std::move(acao)) {}

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        // The action sees the event before the control does and cannot swallow it: the base filter
        // returns false and the event goes on to the control.
        acao_(evento);
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::function<void(QEvent *)> acao_;
};

} // namespace

// ---------------------------------------------------------------- the grid and its editors

void TfrmProduto::criaGrade()
{
    // Builds the grid's columns and, beside it, the editors, labels and tool bar. The object names
    // given here matter: the other methods reach these widgets through findChild with the same
    // texts, so renaming one here makes those lookups return null.
    DBGrid *g = ui->gdGrade;
    QStringList colunas;
    for (const Coluna &c : kColunasGrade) {
        const QString campo = QString::fromLatin1(c.campo);
        GridColumn coluna;
        coluna.fieldName = campo;
        coluna.width = c.largura;
        coluna.title = QString::fromUtf8(c.titulo);
        // A column absent from both lists is read only for good. VALCON and UNIDAD stay open here
        // because SetOnCellEditable below closes them when the grade calls for it.
        coluna.readOnly = !kEditaveis.contains(campo) && !kUnidadeVenda.contains(campo);
        coluna.group = QString::fromUtf8(c.grupo);
        colunas << coluna.ToText();
    }
    g->SetSelected(colunas);
    g->SetTitleLines(4);
    for (const QString &campo : kMarcas)
        g->SetCheckBoxColumn(campo);
    // the active flag as a picture: 50 active, 9 inactive, none for anything else
    g->SetPictureColumn(u"GRAATI"_s, [](const QVariant &valor) {
        // A null flag becomes a null text, which equals neither "T" nor "F" and so shows no
        // picture.
        const QString v = valor.isNull() ? QString() : valor.toString();
        return v == u"T"_s ? 50 : v == u"F"_s ? 9 : -1;
    });
    g->SetComboColumn(u"TIPVAL"_s, {{u"Não controla"_s, u"0"_s}, {u"Dias"_s, u"1"_s}, {u"Meses"_s, u"2"_s},
                                    {u"Anos"_s, u"3"_s}});
    g->SetComboColumn(u"ICMTIP"_s, {{u"Tributado"_s, u"0"_s}, {u"Não Tributado"_s, u"1"_s}, {u"Isento"_s, u"2"_s},
                                    {u"Substituído"_s, u"3"_s}, {u"Isento no Estado"_s, u"4"_s}});

    // the editors the grid's cells stand for: the item combos, the warranty, the reservation
    // branch; hidden beside the grid, each bound to its field of the current item
    auto *editores = new QWidget(ui->tsItens);
    editores->setObjectName(u"pnEditoresGrade"_s);
    editores->setVisible(false);
    // Makes a combo bound to one field of the current item. It stays in the hidden parent and
    // serves as the source of lists, codes and texts for the methods below.
    const auto combo = [this, editores](const char *nome, const char *campo) {
        auto *c = new DBComboBox(editores);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetDataField(dm_->Grade, QString::fromLatin1(campo));
        return c;
    };
    auto *cbCODCOR = combo("cbCODCOR", "CODCOR");
    auto *cbCODTAM = combo("cbCODTAM", "CODTAM");
    auto *cbTipVal = combo("cbTipVal", "TIPVAL");
    // The list is read back from the grid's column, so the cell and the hidden combo offer the
    // same warranty kinds; the column must therefore have its list set before this loop.
    for (const auto &[texto, valor] : g->ComboItems(g->ColumnIndex(u"TIPVAL"_s)))
        cbTipVal->AddItem(texto, valor);
    auto *filres = combo("DBFILRES", "FILRES");
    auto *edValida = new DBEdit(editores);
    edValida->setObjectName(u"edValida"_s);
    edValida->SetDataField(dm_->Grade, u"VALIDA"_s);
    auto *edReferen = new DBEdit(editores);
    edReferen->setObjectName(u"ed_referen"_s);
    edReferen->SetDataField(dm_->Grade, u"REFPRO"_s);
    // the units of the item: the grid's unit cells write through them
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cb_Unidad, ui->cb_Unifor, ui->lb_cb_Unidad, ui->lb_cb_Unifor})
        w->setVisible(false);
    // The switch is read at each change. cb_UnidadChange and a replication to all items turn it
    // off so that their own writes do not start the purchase unit's handler.
    connect(ui->cb_Unifor, &QComboBox::currentIndexChanged, this, [this] {
        if (uniforLigado_)
            cb_UniforChange();
    });
    (void)cbCODCOR;
    (void)cbCODTAM;
    (void)filres;

    // "Informações de Grade : Divisão e Subdivisão"
    auto *grupo = new QGroupBox(u"Informações de Grade : Divisão e Subdivisão"_s, ui->tsItens);
    grupo->setObjectName(u"gbInfoGrade"_s);
    grupo->setMinimumHeight(40);
    // Two pairs of labels: the axis name from the grade header and, in bold, the current item's
    // value on that axis. Their positions come from posicionaRotulosGrade, as the widths depend on
    // the texts.
    for (const char *nome : {"lbNomDiv", "lbIteDiv", "lbNomSub", "lbIteSub"}) {
        auto *l = new QLabel(grupo);
        l->setObjectName(QString::fromLatin1(nome));
        if (QByteArray(nome).startsWith("lbIte")) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
    }

    // the tool bar of the items
    auto *barra = new QToolBar(ui->tsItens);
    barra->setObjectName(u"tbgrade"_s);
    const auto botao = [barra](const char *nome, const QString &texto, const QString &dica) {
        auto *b = new QToolButton(barra);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        barra->addWidget(b);
        return b;
    };
    auto *inclui = botao("btInsereGrade", u"Inclui"_s, u"Inclui um item de grade"_s);
    // A failure is shown here because an exception must not travel through Qt's signal delivery
    // and event loop.
    connect(inclui, &QToolButton::clicked, this, [this] {
        try {
            btInsereGradeClick();
        } catch (...) {
            MostraFalha(std::current_exception());
        }
    });
    barra->addSeparator();
    connect(botao("btReplicarTudo", u"Replicar todos"_s, u"Replicar valor para todos os itens"_s),
            &QToolButton::clicked, this, [this] { btReplicarTudoClick(); });
    connect(botao("btReplicarAbaixo", u"Replicar seguintes"_s, u"Replicar o valor apenas para os itens seguintes"_s),
            &QToolButton::clicked, this, [this] { btReplicarAbaixoClick(); });
    barra->addSeparator();
    struct Marca {
        const char *botao, *menu, *texto, *dica, *prefixo, *acao;
        QChar modo;
    };
    // The last value of each entry is the mode handed to MarcaColuna: 'I' inverts, while 'F' and
    // 'T' are themselves the values written to the field.
    const Marca marcas[] = {
        {"bt_Inverter", "pm_Inverter", "Inverter", "Inverter seleção", "Inv", "Inverter coluna '%1'", u'I'},
        {"bt_Desmar", "pm_Desmarcar", "Desmarcar", "Desmarcar todos", "Des", "Desmarcar todos na coluna '%1'", u'F'},
        {"bt_Marca", "pm_Marcar", "Marcar", "Marcar todos", "Mar", "Marcar todos na coluna '%1'", u'T'},
    };
    // The names in nomesMarca follow this same order and the loop below walks both by one index up
    // to 4, so a column added here needs its name there and a larger bound.
    const std::pair<const char *, const char *> colunasMarca[] = {
        {"Pro", "PROMOC"}, {"Vol", "VOLUNI"}, {"For", "FORLIN"}, {"Pre", "PREPSI"}};
    const QStringList nomesMarca{u"Promocional"_s, u"Volume Único"_s, u"Fora de Linha"_s, u"Preço Psicológico"_s};
    for (const Marca &m : marcas) {
        QToolButton *b = botao(m.botao, QString::fromUtf8(m.texto), QString::fromUtf8(m.dica));
        auto *menu = new QMenu(b);
        menu->setObjectName(QString::fromLatin1(m.menu));
        for (int i = 0; i < 4; ++i) {
            QAction *a = menu->addAction(QString::fromUtf8(m.acao).arg(nomesMarca.at(i)));
            // Prefix and column make the action's name: "Inv" with "Pro" gives "InvPro", whose
            // text reads "Inverter coluna 'Promocional'".
            a->setObjectName(QString::fromLatin1(m.prefixo) + QString::fromLatin1(colunasMarca[i].first));
            const QString campo = QString::fromLatin1(colunasMarca[i].second);
            const QChar modo = m.modo;
            // Field and mode are captured by value, since the arrays and loop variables are gone
            // by the time the user picks the action.
            connect(a, &QAction::triggered, this, [this, campo, modo] {
                try {
                    MarcaColuna(*dm_->Grade, campo, modo);
                } catch (...) {
                    MostraFalha(std::current_exception());
                }
            });
        }
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        // A click on the button itself opens the same menu as its arrow, at the mouse, because the
        // button has no action of its own without a column.
        connect(b, &QToolButton::clicked, menu, [menu] { menu->popup(QCursor::pos()); });
    }
    if (auto *layout = qobject_cast<QBoxLayout *>(ui->tsItens->layout())) {
        const int onde = layout->indexOf(g);
        // Both widgets go in at the grid's old index and the second pushes the first down, so the
        // order on the page becomes labels, tool bar, grid.
        layout->insertWidget(onde, barra);
        layout->insertWidget(onde, grupo);
    }

    // the grid's events
    g->OnCellWrite = [this](const QString &campo, const QVariant &valor) { return escreveCelulaGrade(campo, valor); };
    // Read for each cell when it is asked for, so a change of grade takes effect without building
    // the columns again. Both conditions must hold: a free sale unit and a tolerance the user has
    // permission for.
    g->SetOnCellEditable([this](const GridCellInfo &c) {
        return (unidadeLivre_ || !kUnidadeVenda.contains(c.fieldName, Qt::CaseInsensitive)) && !ToleranciaFechada(c.fieldName);
    });
    g->SetOnCellColor([](const GridCellInfo &c, GridCellColors &cores) {
        const QString campo = c.fieldName.toUpper();
        const QVariant ativo = c.Value(u"GRAATI"_s);
        // A row whose active flag is null or cannot be read is not painted as inactive.
        const bool inativo = ativo.isValid() && !ativo.isNull() && ativo.toString() != u"T"_s;
        // The inactive row wins over the column colours: on it even the mandatory columns take the
        // disabled colour.
        if (inativo) {
            cores.background = CorDesabilitado();
            cores.foreground = Qt::black;
        } else if (QStringList{u"REFPRO"_s, u"CODCOR"_s, u"CODTAM"_s, u"UNIDAD"_s, u"UNIFOR"_s, u"VALCON"_s}.contains(
                       campo)) {
            cores.background = CorObrigatorio();
            cores.foreground = Qt::black;
        } else if (QStringList{u"ORICUS"_s, u"DOCUME"_s, u"DATA"_s, u"DATCOM"_s, u"ICMCOM"_s, u"IPICOM"_s}.contains(
                       campo)) {
            cores.background = CorDesabilitado();
            cores.foreground = Qt::black;
        }
        // Stands outside the chain above so that these columns look disabled on each row, and the
        // tolerances as soon as permission 380 is lacking.
        if (QStringList{u"ULTBAS"_s, u"GRAABC"_s, u"GRAXYZ"_s}.contains(campo) || ToleranciaFechada(campo)) {
            cores.background = CorDesabilitado();
            cores.foreground = Qt::black;
        }
    });
    // Leaving a column is what completes a new item: gdGradeColExit supplies the product's keys
    // and the starting values once a division or subdivision is there.
    connect(g->selectionModel(), &QItemSelectionModel::currentColumnChanged, this, [this] {
        try {
            gdGradeColExit();
        } catch (...) {
            MostraFalha(std::current_exception());
        }
    });
    // Enter moves to the next column the grid shows
    connect(g->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [g](QWidget *, QAbstractItemDelegate::EndEditHint dica) {
                // Qt's delegates close the editor with this hint on Enter; Tab and Escape bring
                // other hints and keep their usual effect.
                if (dica != QAbstractItemDelegate::SubmitModelCache)
                    return;
                // The move waits for the event loop, so the view has finished closing the editor
                // before the current cell changes.
                QTimer::singleShot(0, g, [g] {
                    const QModelIndex i = g->currentIndex();
                    if (!i.isValid())
                        return;
                    // Hidden columns are skipped, and the row stays the same: on the last visible
                    // column the loop finds nothing and the cursor does not move.
                    for (int c = i.column() + 1; c < g->model()->columnCount(); ++c)
                        if (!g->isColumnHidden(c)) {
                            g->setCurrentIndex(g->model()->index(i.row(), c));
                            return;
                        }
                });
            });
    // Wraps the event handlers below for the same reason as in the buttons: no exception may cross
    // Qt's event delivery.
    const auto mostrando = [](const std::function<void()> &acao) {
        try {
            acao();
        } catch (...) {
            MostraFalha(std::current_exception());
        }
    };
    g->installEventFilter(new EventosControle(g, [this, mostrando](QEvent *e) {
        if (e->type() == QEvent::KeyRelease) {
            auto *k = static_cast<QKeyEvent *>(e);
            mostrando([this, k] { gdGradeKeyUp(k->key(), k->modifiers()); });
        } else if (e->type() == QEvent::FocusIn) {
            mostrando([this] { gdGradeEnter(); });
        }
    }));
    // the grade combo: the user's choice and leaving it
    connect(ui->cbGrade, &QComboBox::activated, this, [this, mostrando] {
        mostrando([this] { cbGradeCloseUp(ui->cbGrade); });
    });
    ui->cbGrade->installEventFilter(new EventosControle(ui->cbGrade, [this, mostrando](QEvent *e) {
        // Leaving the combo matters only while the form is being edited; otherwise a mere focus
        // change could start the steps of a grade change.
        if (e->type() == QEvent::FocusOut && edicao_)
            mostrando([this] { cbGradeExit(); });
    }));
    // the row change: the grid's current row, which follows the query's unless its controls are
    // disabled; not while the save walks the rows
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (edicao_ && !salvando_ && mudandoLinha_ == 0 && !dm_->Grade->ControlsDisabled())
            gdGradeRowChanged();
    });
    // a saved item removed from the cache keeps its division and subdivision taken until the save
    auto antes = dm_->Grade->BeforeDelete;
    // The handler that was there before is kept and runs first; if it throws to stop the deletion,
    // the pair is not recorded as removed.
    dm_->Grade->BeforeDelete = [this, antes](Query &q) {
        if (antes)
            antes(q);
        // An OldValue marks an item that came saved. The pair is kept as text, such as "3/12", and
        // cbCODCORExit builds the same form to look it up, so the two must change together.
        if (!F(q, "CODCOR").OldValue().isNull() && !F(q, "VIRTCOR").IsNull())
            removidosGrade_ << F(q, "VIRTCOR").AsString().trimmed() + u'/' + F(q, "VIRTTAM").AsString().trimmed();
    };
    // the discount rows follow the current purchase reference
    connect(dm_->RefCompra, &Query::scrolled, this, [this] {
        if (edicao_ && icmRowChangedLigado_)
            ICMRowChanged();
    });
    // The discount number is shown as disabled on each row, and the whole discount grid is when
    // the current item is inactive.
    ui->gdDescon->SetOnCellColor([this](const GridCellInfo &c, GridCellColors &cores) {
        Query &gr = *dm_->Grade;
        const bool inativo = gr.Active() && !gr.IsEmpty() && F(gr, "GRAATI").AsString() == u"F"_s;
        if (c.fieldName.compare(u"NUMDES"_s, Qt::CaseInsensitive) == 0 || inativo)
            cores.background = CorDesabilitado();
    });
}

// Lays the four labels in one line from the measured text widths. With a name 20 pixels wide the
// division's value starts at 8 + 20 + 15 = 43, and the next name 30 pixels after that value ends.
// It has to run again after a change to one of the texts.
void TfrmProduto::posicionaRotulosGrade()
{
    QLabel *nomDiv = findChild<QLabel *>(u"lbNomDiv"_s), *iteDiv = findChild<QLabel *>(u"lbIteDiv"_s);
    QLabel *nomSub = findChild<QLabel *>(u"lbNomSub"_s), *iteSub = findChild<QLabel *>(u"lbIteSub"_s);
    if (!nomDiv)
        return;
    const auto larguraTexto = [](QLabel *l) {
        l->adjustSize();
        return l->fontMetrics().horizontalAdvance(l->text());
    };
    const int topo = 16;
    nomDiv->move(8, topo);
    iteDiv->move(nomDiv->x() + larguraTexto(nomDiv) + 15, topo);
    nomSub->move(iteDiv->x() + larguraTexto(iteDiv) + 30, topo);
    iteSub->move(nomSub->x() + larguraTexto(nomSub) + 10, topo);
}

// Puts the current item in edit unless it already is, so a row being inserted keeps its state.
// Methods that may have just posted call it again before writing.
void TfrmProduto::editaGrade()
{
    if (!dm_->Grade->Editing())
        dm_->Grade->Edit();
}

// A value the user chose or typed in a cell of the grade grid (a typed text as the grid read it
// through its field): the cell's editor, the field written, its rules and, for the item combos,
// their check. The row stays in edit, as the grid
// leaves it until the user moves to another row.
bool TfrmProduto::escreveCelulaGrade(const QString &campo, const QVariant &valor)
{
    Query &g = *dm_->Grade;
    const QString nome = campo.toUpper();
    Field &f = g.FieldByName(nome);
    if (nome == u"FILRES"_s) {
        // the combo chooses a branch or clears it
        auto *filres = findChild<DBComboBox *>(u"DBFILRES"_s);
        // DBFILRESExit returns at once on a row that is not in edit, so this has to come before
        // it.
        editaGrade();
        if (valor.toString().trimmed().isEmpty()) {
            // The combo is emptied without signals; DBFILRESExit then finds its text blank and
            // clears and posts the field, provided the item has a reference.
            const QSignalBlocker b(filres);
            filres->setCurrentIndex(-1);
            DBFILRESExit();
        } else {
            // A chosen branch is written straight to the field: gdGradeFieldChanged has no rule
            // for FILRES, and the row stays in edit.
            f.SetValue(valor);
        }
        return true;
    }
    editaGrade();
    if (nome == u"UNIDAD"_s || nome == u"UNIFOR"_s) {
        // the unit's combo is the cell's editor: its change event runs first
        QComboBox *unidade = nome == u"UNIDAD"_s ? static_cast<QComboBox *>(ui->cb_Unidad) : ui->cb_Unifor;
            unidade->setCurrentIndex(unidade->findData(valor.toString()));
        // The unit's handler writes the field with the rules off and posts the row. It is put back
        // in edit so that gravaCampoGrade can write the value again, this time with the unit rules
        // running.
        editaGrade();
    }
    gravaCampoGrade(nome, valor);
    return true;
}

// Answers whether the user could type in this column on the current row. Pasting and replication
// ask it so they cannot write where typing is refused. The index is tested first because the
// column list is read with it.
bool TfrmProduto::campoGradeEditavel(const QString &campo) const
{
    DBGrid *grade = ui->gdGrade;
    const int coluna = grade->ColumnIndex(campo);
    const Field *f = dm_->Grade->FindField(campo);
    return coluna >= 0 && f && !f->ReadOnly() && !grade->Columns().at(coluna).readOnly
           && grade->CellEditable(grade->CurrentLine(), coluna);
}

// Cancelling drops every change of the row not yet posted, not just the tolerance, so callers must
// not go on writing to the row afterwards.
void TfrmProduto::recusaSem380()
{
    ExibeMensagem(kSem380, kAviso, TipoMensagem::Aviso);
    if (dm_->Grade->Editing())
        dm_->Grade->Cancel();
}

// The common way in for typed and pasted values: permission, write, rules, then the checks that
// belong to leaving an editor. Returns false when the value was refused, in which case the rules
// may already have cancelled the row's edit.
bool TfrmProduto::gravaCampoGrade(const QString &campo, const QVariant &valor)
{
    Query &g = *dm_->Grade;
    const QString nome = AjustaNomeBanco(campo).toUpper();
    // Tested before the write so that a refused tolerance never reaches the field.
    if (ToleranciaFechada(nome)) {
        recusaSem380();
        return false;
    }
    editaGrade();
    g.FieldByName(nome).SetValue(valor);
    // The value is already in the field when the rules run, because they read it, and the values
    // beside it, from the row.
    if (!gdGradeFieldChanged(nome))
        return false;
    // The rules can post or cancel the row, so its state is tested again. gdGradeColExit comes
    // first to give a new item its keys and starting values before the pair is checked against the
    // other items.
    if ((nome == u"CODCOR"_s || nome == u"CODTAM"_s) && g.Editing()) {
        gdGradeColExit();
        cbCODCORExit(findChild<QComboBox *>(nome == u"CODCOR"_s ? u"cbCODCOR"_s : u"cbCODTAM"_s));
    } else if ((nome == u"TIPVAL"_s || nome == u"VALIDA"_s) && g.Editing()) {
        cbTipValExit();
    }
    return true;
}

// ---------------------------------------------------------------- the grade of the product

void TfrmProduto::cbGradeCloseUp(QObject *origem)
{
    Query &p = *dm_->Produto;
    Query &g = *dm_->Grade;
    QComboBox *combo = ui->cbGrade;
    // A null origin means the product is being loaded, any other means the user chose. A load sets
    // the combo itself and skips the removal of blank rows, the refusal and the automatic item
    // further down.
    if (!origem) {
        // the load: the combo shows the product's grade; a new product's first warning is New's
        AvisoUnidade = false;
        // Pairs removed from the product shown before say nothing about the one being loaded.
        removidosGrade_.clear();
        const QSignalBlocker b(combo);
        // Signals are blocked so that positioning the combo is not taken for a choice; without a
        // product row the combo shows nothing.
        combo->setCurrentIndex(!SemItens(p) ? combo->findData(F(p, "CODGRA").AsString().trimmed()) : -1);
    }
    // 1. VALCON and UNIDAD typed while the grade chosen before has no balance subdivision
    unidadeLivre_ = !subdivisaoSaldo_;
    // a row added and left blank is no item
    if (origem && g.Active()) {
        if (g.Editing())
            g.Post();
        // Walking and deleting rows would otherwise fire gdGradeRowChanged for each one. The
        // counter, unlike a flag, stays right when such methods call one another.
        ++mudandoLinha_;
        const auto fim = qScopeGuard([this] { --mudandoLinha_; });
        // Next is called only when nothing was deleted, since after a deletion the query already
        // stands on the following row and a step more would skip it.
        for (g.First(); !g.Eof();) {
            if (ItemNovo(g) && F(g, "CODCOR").IsNull() && F(g, "CODTAM").IsNull() && Vazio(F(g, "REFPRO")))
                g.Delete();
            else
                g.Next();
        }
        g.First();
    }
    // 2. a saved product with items keeps its grade
    if (origem && !SemItens(g) && p.State() != DataSetState::Insert) {
        ExibeMensagem(kTrocaGrade, kAviso, TipoMensagem::Informacao);
        const QSignalBlocker b(combo);
        // The combo goes back to the grade accepted last, silently, and nothing further down runs,
        // so labels, lists and product keep matching that grade.
        combo->setCurrentIndex(combo->findData(QString::number(codigoGrade_)));
        return;
    }
    // 3, 4, 5
    const int codigo = ValorInteiro(combo);
    // The grade has a balance subdivision when its row exists and names one in CODSAL; no row and
    // a null code both mean it has none.
    Query &saldo = *dm_->qr_CodigoSaldo;
    saldo.Close();
    saldo.ParamByName(u"CODTAB"_s).SetAsInteger(codigo);
    saldo.Open();
    DefineSubdivisaoSaldo(!saldo.IsEmpty() && !F(saldo, "CODSAL").IsNull());
    // The header of the grade gives the names of its two axes. A grade not found empties the
    // labels instead of leaving those of the former one.
    Query &cab = *dm_->CabGrade;
    cab.Close();
    cab.ParamByName(u"CODGRA"_s).SetAsInteger(codigo);
    cab.Open();
    findChild<QLabel *>(u"lbNomDiv"_s)->setText(cab.IsEmpty() ? QString() : F(cab, "NOMDIV").AsString());
    findChild<QLabel *>(u"lbNomSub"_s)->setText(cab.IsEmpty() ? QString() : F(cab, "NOMSUB").AsString());
    posicionaRotulosGrade();
    // 6, 7
    codigoGrade_ = codigo;
    // Text and code accepted here are what cbGradeExit compares with to tell whether the combo was
    // really changed.
    textoTipoGrade_ = combo->currentText();
    dm_->GradeAfterInsert();
    // 8, 9
    // (the load's own value is not written again: a load leaves nothing changed)
    if (!SemItens(p) && combo->currentIndex() >= 0
        && F(p, "CODGRA").AsString().trimmed() != combo->currentData().toString()) {
        if (!p.Editing())
            p.Edit();
        F(p, "CODGRA").SetValue(combo->currentData());
    }
    habilitaAbaItens(!combo->currentText().isEmpty());
    // 10. the items of the grade's two axes
    auto *cbCODCOR = findChild<DBComboBox *>(u"cbCODCOR"_s);
    auto *cbCODTAM = findChild<DBComboBox *>(u"cbCODTAM"_s);
    // The filter reads the product's field, so it must come after the new code was written to it
    // above; before that it would bring the items of the former grade.
    const QString filtro = u"TO_CHAR(CODTAB) = "_s + QuotedStr(p.Active() ? F(p, "CODGRA").AsString().trimmed() : QString());
    {
        // Refilling changes the combos' current entry, which must not look like a choice of
        // division or subdivision.
        const QSignalBlocker b1(cbCODCOR), b2(cbCODTAM);
        PreencheComboDominioFiltro(cbCODCOR, 27, filtro);
        PreencheComboDominioFiltro(cbCODTAM, 28, filtro);
    }
    DBGrid *grade = ui->gdGrade;
    // Copies texts and codes from a combo into a grid column's list, so cell and hidden editor
    // show the same entries.
    const auto itens = [](QComboBox *c) {
        QList<QPair<QString, QVariant>> lista;
        for (int i = 0; i < c->count(); ++i)
            lista.append({c->itemText(i), c->itemData(i)});
        return lista;
    };
    grade->SetComboColumn(u"CODCOR"_s, itens(cbCODCOR));
    grade->SetComboColumn(u"CODTAM"_s, itens(cbCODTAM));
    for (const QString &campo : kUnidades)
        grade->SetComboColumn(campo, itens(ui->cb_Unidad));
    // The blank first entry lets the user take the branch away; escreveCelulaGrade treats the
    // empty value as clearing the field.
    QList<QPair<QString, QVariant>> filiais{{QString(), QString()}};
    filiais += itens(findChild<QComboBox *>(u"DBFILRES"_s));
    grade->SetComboColumn(u"FILRES"_s, filiais);
    // 11. a grade of one colour and one size gives its only item when the user chose it
    if (origem && cbCODCOR->count() == 1 && cbCODTAM->count() == 1 && g.Active() && SemItens(g)) {
        // With one division 5 and one subdivision 1 the item 5/1 is created at once. It needs an
        // empty item list, so choosing the grade again does not add a second one.
        g.Insert();
        F(g, "CODCOR").SetValue(cbCODCOR->itemData(0).toString().toInt());
        F(g, "CODTAM").SetValue(cbCODTAM->itemData(0).toString().toInt());
        g.Post();
    }
    // 12
    cbCODCOR->Refresh();
    cbCODTAM->Refresh();
    gdGradeRowChanged();
}

// The tab "&Itens" on or off; the page shown stays as it is.
void TfrmProduto::habilitaAbaItens(bool habilita)
{
    // Qt moves to another page when the current tab is disabled. The page is remembered and put
    // back, and mudandoPagina_ is raised meanwhile so that the move can be told from one by the
    // user.
    QWidget *atual = ui->pcGrade->currentWidget();
    ++mudandoPagina_;
    const auto fim = qScopeGuard([this] { --mudandoPagina_; });
    ui->pcGrade->setTabEnabled(ui->pcGrade->indexOf(ui->tsItens), habilita);
    if (ui->pcGrade->currentWidget() != atual)
        ui->pcGrade->setCurrentWidget(atual);
}

// The tab follows the code held by the product, not the text in the combo. Both the text and the
// code must differ from the accepted ones before the steps of a new grade run, so a mere
// difference in text changes nothing.
void TfrmProduto::cbGradeExit()
{
    Query &p = *dm_->Produto;
    habilitaAbaItens(p.Active() && !F(p, "CODGRA").IsNull());
    // another grade in the combo than the one accepted last (the load forgets the text, not
    // the grade: leaving the combo untouched never asks to change the grade)
    if (ui->cbGrade->currentText() != textoTipoGrade_ && ValorInteiro(ui->cbGrade) != codigoGrade_)
        cbGradeCloseUp(ui->cbGrade);
}

// A product of grade 0 has no axes to choose from, so an empty list gets a single item with
// division 0 and subdivision 0, left in edit for its other values. Nothing happens while the items
// tab is disabled or an item exists.
void TfrmProduto::cbCODCOREnter()
{
    Query &g = *dm_->Grade;
    if (ui->pcGrade->isTabEnabled(ui->pcGrade->indexOf(ui->tsItens)) && F(*dm_->Produto, "CODGRA").AsString().trimmed() == u"0"_s
        && g.Active() && SemItens(g)) {
        NovaLinha(g);
        g.Edit();
        F(g, "CODCOR").SetValue(0);
        F(g, "CODTAM").SetValue(0);
    }
}

// Checks the pair of division and subdivision of the current item, and then either accepts it,
// recording it in VIRTCOR and VIRTTAM, or puts the item back. It reads the hidden combos, so they
// must show the current row when it is called. Leaves the row posted.
void TfrmProduto::cbCODCORExit(QObject *)
{
    Query &g = *dm_->Grade;
    auto *cbCODCOR = findChild<QComboBox *>(u"cbCODCOR"_s);
    auto *cbCODTAM = findChild<QComboBox *>(u"cbCODTAM"_s);
    // Half a pair is not checked yet: the user may still be about to choose the other code.
    if (!g.Editing() || cbCODCOR->currentText().isEmpty() || cbCODTAM->currentText().isEmpty())
        return;
    // The check walks the whole list. The counter and the disabled controls keep the form from
    // following each row, and the guard undoes both on every way out.
    ++mudandoLinha_;
    g.DisableControls();
    const auto retoma = qScopeGuard([this, &g] {
        g.EnableControls();
        --mudandoLinha_;
    });
    const int a = ValorInteiro(cbCODCOR), b = ValorInteiro(cbCODTAM);
    // Only a new item takes its codes from the combos; a saved one keeps what its fields hold.
    if (ItemNovo(g)) {
        F(g, "CODCOR").SetValue(a);
        F(g, "CODTAM").SetValue(b);
    }
    // Kept to leave the item itself out of the comparison and to return to it after the walk.
    const int atual = g.RecNo();
    QString mensagem;
    if (g.Modified()) {
        g.Post();
        // The same "division/subdivision" text the BeforeDelete handler stores, so a pair removed
        // since the load is recognised even though its row is gone.
        const QString par = QString::number(a) + u'/' + QString::number(b);
        if (removidosGrade_.contains(par))
            mensagem = kRemovida;
        // The walk ends at the first clash. Comparing VIRTCOR and VIRTTAM means comparing with
        // accepted pairs: if another row holds 3 and 12 there, choosing 3/12 here is refused as a
        // duplicate, while rows with either one null are passed over.
        for (g.First(); mensagem.isEmpty() && !g.Eof(); g.Next()) {
            if (g.RecNo() == atual || F(g, "VIRTCOR").IsNull() || F(g, "VIRTTAM").IsNull())
                continue;
            if (F(g, "VIRTCOR").AsInteger() == a && F(g, "VIRTTAM").AsInteger() == b
                && (!F(g, "CODCOR").IsNull() || !F(g, "CODTAM").IsNull()))
                mensagem = kDuplicada;
        }
        g.SetRecNo(atual);
    }
    if (!mensagem.isEmpty()) {
        if (F(g, "VIRTCOR").IsNull() && F(g, "VIRTTAM").IsNull()) {
            // an item being added loses the pair
            g.Edit();
            F(g, "CODCOR").Clear();
            F(g, "CODTAM").Clear();
            g.Post();
        } else {
            // An item that already had an accepted pair goes back to the old values of its fields
            // instead of being emptied; its VIRTCOR and VIRTTAM are untouched.
            g.Edit();
            F(g, "CODCOR").SetValue(F(g, "CODCOR").OldValue());
            F(g, "CODTAM").SetValue(F(g, "CODTAM").OldValue());
            g.Post();
        }
        ExibeMensagem(mensagem, kAviso, TipoMensagem::Informacao);
    } else {
        if (!g.Editing())
            g.Edit();
        // From here on the pair counts as taken for the other items, and the BeforeDelete handler
        // reads it if this item is removed.
        F(g, "VIRTCOR").SetValue(a);
        F(g, "VIRTTAM").SetValue(b);
        g.Post();
    }
}

// Code 0 is "Não controla", which has no term. With 12 months typed and the kind then changed to
// it, the 12 is cleared.
void TfrmProduto::cbTipValExit()
{
    Query &g = *dm_->Grade;
    if (g.Editing() && F(g, "TIPVAL").AsString().trimmed() == u"0"_s)
        F(g, "VALIDA").Clear();
}

// ---------------------------------------------------------------- new items

void TfrmProduto::btInsereGradeClick()
{
    Query &g = *dm_->Grade;
    if (!g.Active())
        return;
    // a row added before and still blank is the one to type into
    g.Last();
    // Repeated clicks do not pile up blank rows: another is added only when the last row is a
    // saved item or already holds a division, a subdivision or a reference.
    if (g.IsEmpty() || !ItemNovo(g) || !F(g, "CODCOR").IsNull() || !F(g, "CODTAM").IsNull() || !Vazio(F(g, "REFPRO")))
        NovaLinha(g);
    // the new row is the last one; the grid goes to its reference
    const int nova = g.RecordCount();
    // Record numbers start at 1 and the model's rows at 0: with five items the query goes to
    // record 5 and the grid to row 4.
    g.SetRecNo(nova);
    DBGrid *grade = ui->gdGrade;
    const int coluna = grade->ColumnIndex(u"REFPRO"_s);
    if (coluna >= 0)
        grade->setCurrentIndex(grade->model()->index(nova - 1, coluna));
}

// Completes a new item once. A row without division and subdivision is left alone, and so is one
// whose FILMAT or CODMAT is filled, which is the sign that it was completed before or came saved.
void TfrmProduto::gdGradeColExit()
{
    Query &g = *dm_->Grade;
    if (!g.Editing())
        return;
    if (ItemNovo(g) && Vazio(F(g, "CODCOR")) && Vazio(F(g, "CODTAM")))
        return;
    if (!Vazio(F(g, "FILMAT")) || !Vazio(F(g, "CODMAT")))
        return;
    // An item with a reference inherits from the item above, which also fills the keys and posts.
    // One without goes on below with zeros and remains in edit.
    if (!F(g, "REFPRO").IsNull()) {
        CopiaItemAnterior();
        return;
    }
    Query &p = *dm_->Produto;
    F(g, "FILMAT").SetValue(F(p, "FILMAT").Value());
    F(g, "CODMAT").SetValue(F(p, "CODMAT").Value());
    // Only fields still null get a starting value, 0 for numeric ones and the text "0" for the
    // rest. The write goes over the read-only mark because some of them, such as PERCOM, are not
    // open to typing.
    for (const char *c : {"PESLIQ", "MARKUP", "PESBRU", "BALTAR", "MINQTD", "QTDMUL", "DESIDE", "DESMAX", "PERLUC",
                          "PERCOM", "TEMREP", "PRECOM", "CUSREP", "TIPVAL", "VALIDA", "UNIDAD", "UNIFOR", "PTOQTD",
                          "UNIEMB", "UNIAPL", "CONAPL", "QTDEMB", "DACCUS", "AFICUS", "ICMCUS", "IPICUS", "OUTCUS",
                          "PERFRE", "ALIFRE", "VLRFRE", "VOLUME", "MVACOM", "PREFIS"})
        if (F(g, c).IsNull())
            F(g, c).SetValueOverReadOnly(F(g, c).IsNumeric() ? QVariant(0) : QVariant(u"0"_s));
    MarcasItemNovo(g);
}

// Completes the current new item with the values of the item above it, keeping what the user has
// already typed, and posts it.
void TfrmProduto::CopiaItemAnterior()
{
    Query &g = *dm_->Grade;
    ++mudandoLinha_;
    const auto fim = qScopeGuard([this] { --mudandoLinha_; });
    // Needed to come back, since the values have to be read while the query stands on the row
    // above.
    const int nova = g.RecNo();
    g.Prior();
    // Copied out as values: once the query is back on the new row, the same fields give that row's
    // contents.
    const QVariant datcom = F(g, "DATCOM").Value(), maxpar = F(g, "MAXPAR").Value(), usabon = F(g, "USABON").Value();
    const int codcor = F(g, "CODCOR").AsInteger();
    static const char *const kNumeros[] = {"PESLIQ", "PESBRU", "BALTAR", "MINQTD", "QTDMUL", "DESIDE", "DESMAX",
                                           "PERLUC", "PERCOM", "TEMREP", "PRECOM", "CUSREP", "TIPVAL", "VALIDA",
                                           "UNIDAD", "UNIFOR", "VALCON", "PTOQTD", "UNIEMB", "UNIAPL", "CONAPL",
                                           "QTDEMB", "MARKUP", "PREFIS", "QTDBON", "PERTOLREP", "VLRTOLREP", "PERIND"};
    QList<QVariant> anteriores;
    for (const char *c : kNumeros) {
        const Field &f = F(g, c);
        // A null above is carried down as 0, or as "0" in a field that is not numeric, so the new
        // item does not inherit gaps.
        anteriores << (f.IsNull() ? (f.IsNumeric() ? QVariant(0) : QVariant(u"0"_s)) : f.Value());
    }
    g.SetRecNo(nova);
    g.Edit();
    // a reference typed before the colour takes the colour above; a colour already chosen stays
    if (!F(g, "REFPRO").IsNull() && F(g, "CODCOR").IsNull())
        F(g, "CODCOR").SetValue(codcor);
    // The purchase date follows the row above even when the new row has one, and is cleared when
    // that row has none; the other copied values give way to what is typed.
    if (!datcom.isNull() && datcom.isValid())
        F(g, "DATCOM").SetValue(datcom);
    else
        F(g, "DATCOM").Clear();
    F(g, "FILMAT").SetValue(F(*dm_->Produto, "FILMAT").Value());
    F(g, "CODMAT").SetValue(F(*dm_->Produto, "CODMAT").Value());
    // With net weight 2 typed here and 5 above, the 2 stays, while a minimum stock left null takes
    // the value above. The index joins the two lists, so values must be read in the order of
    // kNumeros.
    for (int i = 0; i < anteriores.size(); ++i)
        if (F(g, kNumeros[i]).IsNull())
            F(g, kNumeros[i]).SetValueOverReadOnly(anteriores.at(i));
    // Has to come before MarcasItemNovo, which puts "F" in a null USABON and would hide the value
    // above.
    if (F(g, "USABON").IsNull() && !usabon.isNull() && usabon.isValid())
        F(g, "USABON").SetValue(usabon);
    if (F(g, "MAXPAR").IsNull() && !maxpar.isNull() && maxpar.isValid())
        F(g, "MAXPAR").SetValue(maxpar);
    MarcasItemNovo(g);
    F(g, "OLD_GRAATI").SetValue(u"T"_s);
    g.Post();
}

// Spreads one unit to the item's units still null: the first unit typed, say "UN", fills all four,
// and units already chosen are not replaced.
void TfrmProduto::PreencheUnidades(const QVariant &unidade)
{
    Query &g = *dm_->Grade;
    for (const QString &c : kUnidades)
        if (g.FieldByName(c).IsNull())
            g.FieldByName(c).SetValue(unidade);
}

// ---------------------------------------------------------------- the rules of the fields

bool TfrmProduto::gdGradeFieldChanged(const QString &campo)
{
    Query &g = *dm_->Grade;
    // With the rules switched off the value counts as accepted. The methods that write a field for
    // their own ends rely on this.
    if (!regrasGrade_ || !g.Active())
        return true;
    const QString c = AjustaNomeBanco(campo).toUpper();
    Field &f = g.FieldByName(c);
    // The rules write other fields of the same row; switched off meanwhile, those writes do not
    // start the rules again. The guard turns them back on at each return.
    regrasGrade_ = false;
    const auto religa = qScopeGuard([this] { regrasGrade_ = true; });
    // the grade reference's own checks (ljfcdpro_referencias.cpp)
    if (c == u"REFPRO"_s) {
        gdGradeReferenciaChanged();
        return true;
    }
    const auto numero = [&g](const char *nome) { return F(g, nome).AsFloat(); };
    // a warning a replication meets on every item is shown on the first
    const auto avisa = [this](const QString &texto) {
        // True means the warning is to be shown now. During a replication each text is remembered,
        // so fifty items with the same problem give one message.
        if (replicando_ && avisosReplica_.contains(texto))
            return false;
        if (replicando_)
            avisosReplica_ << texto;
        return true;
    };

    // 1. a saved item keeps its division and subdivision outside new-product mode
    if ((c == u"CODCOR"_s || c == u"CODTAM"_s) && g.Editing() && !ProdutoNovo) {
        // An old value tells that the pair came saved with the item. A new item has none and may
        // still change its pair here.
        if (!f.OldValue().isNull()) {
            ExibeMensagem(kDivisao, kAviso, TipoMensagem::Informacao);
            try {
                // The field and its combo go back first, then the whole edit of the row is
                // cancelled; false tells the caller to stop.
                f.SetValue(f.OldValue());
                if (auto *combo = findChild<DBComboBox *>(c == u"CODCOR"_s ? u"cbCODCOR"_s : u"cbCODTAM"_s))
                    combo->Refresh();
                g.Cancel();
            } catch (...) {
            }
            return false;
        }
    }
    // 2
    if (c == u"VALCON"_s && !ItemNovo(g)) {
        // Warns but does not refuse: the new factor stays. An item that had no factor before gives
        // no warning.
        const QVariant antes = f.OldValue();
        if (!antes.isNull() && antes.isValid() && antes.toDouble() != f.AsFloat() && avisa(kValcon))
            ShowMessageBox(kValcon, QString(), mb::OK);
    }
    // 3
    if (kUnidades.contains(c)) {
        if (!f.IsNull())
            PreencheUnidades(f.Value());
        // Sale and purchase in the same unit need no conversion, so the factor becomes 1. With
        // different units, such as "UN" and "CX", it stays as typed.
        if (F(g, "UNIDAD").AsString() == F(g, "UNIFOR").AsString())
            F(g, "VALCON").SetValueOverReadOnly(1);
    }
    // 4. cm³ to m³, as computed
    if (c == u"ALTURA"_s || c == u"LARGUR"_s || c == u"PROFUN"_s) {
        if (numero("ALTURA") > 0 && numero("LARGUR") > 0 && numero("PROFUN") > 0) {
            // Height 50, depth 30 and width 40 cm give 60000 cm³, written as 0.06 m³. If one of
            // the three is missing or zero, the volume already there is kept.
            F(g, "VOLUME").SetValue(numero("ALTURA") * (numero("PROFUN") * numero("LARGUR")) / 1000000);
            // The row leaves edit here, which is why the callers test Editing again before writing
            // or posting.
            g.Post();
        }
    }
    // 5
    if (c == u"VOLUME"_s && f.IsNull())
        f.SetValue(0);
    // 6
    if (c == u"QTDMUL"_s) {
        // For a product that takes no decimals, 2.5 is refused and becomes 0. A negative value
        // that passes loses its sign, so -3 ends as 3.
        const double v = f.AsFloat();
        if (F(*dm_->Produto, "DECIMA").AsString() != u"T"_s && v != std::trunc(v)) {
            if (avisa(kDecimais))
                ExibeMensagem(kDecimais, kAviso, TipoMensagem::Aviso);
            f.SetValue(0);
        }
        if (f.AsFloat() < 0)
            f.SetValue(std::fabs(f.AsFloat()));
    }
    // 7. without a purchase price the percentage stays as it was and the value is refused
    if (c == u"VLRFRE"_s && numero("PRECOM") != 0)
        F(g, "PERFRE").SetValue(numero("VLRFRE") * 100 / numero("PRECOM"));
    else if (c == u"VLRFRE"_s && RecusaFreteSemPreco(numero("PRECOM"), numero("VLRFRE"))) {
        // Runs with a purchase price of 0, so the product comes to 0 and the refused freight does
        // not stay in the row. With a price of 200, a freight of 15 would have set the percentage
        // to 7.5 above.
        f.SetValue(numero("PRECOM") * numero("PERFRE") / 100);
        return false;
    }
    // 8
    if (c == u"PERFRE"_s || c == u"PRECOM"_s)
        F(g, "VLRFRE").SetValue(numero("PRECOM") * numero("PERFRE") / 100);
    // 9
    if (c == u"PREFIS"_s && (f.IsNull() || f.AsFloat() < 0))
        f.SetValue(0);
    // 10. a cost typed is a manual one
    if (kCustos.contains(c)) {
        // The origin fields are closed to typing in the grid, hence the writes over the read-only
        // mark. The date comes from the server, so it does not depend on the clock of the
        // workstation.
        F(g, "ORICUS").SetValueOverReadOnly(u"M"_s);
        F(g, "DOCUME").SetValueOverReadOnly(u"manual"_s);
        F(g, "DATA").SetValueOverReadOnly(DataHoraServidor());
        // Cleared together with the new origin, so a manual cost keeps no trace of the document
        // fields that went with the former one.
        for (const char *x : {"FILPED", "NUMPED", "ITEPED"})
            F(g, x).SetValueOverReadOnly(QVariant());
    }
    // 11
    if (ToleranciaFechada(c)) {
        // gravaCampoGrade and replica refuse a closed tolerance before writing it; this stops a
        // value that reaches the rules by another way, and cancelling the row takes it back.
        recusaSem380();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the current item

void TfrmProduto::gdGradeRowChanged()
{
    // Brings whatever depends on the current item in line with it: cost history, hidden combos,
    // labels, discounts and the grid's read-only state. It runs on a change of row and at the end
    // of a grade change.
    Query &g = *dm_->Grade;
    ++mudandoLinha_;
    const auto fim = qScopeGuard([this] { --mudandoLinha_; });
    // 1. the cost history of the item
    Query &custo = *dm_->qrCusto;
    if (!g.Active() || g.IsEmpty()) {
        // With no item there is no pair to filter by, and a filter left from the former item would
        // go on hiding rows.
        if (custo.Active())
            custo.SetFiltered(false);
    } else if (!Vazio(F(g, "CODCOR")) && !Vazio(F(g, "CODTAM")) && custo.Active()) {
        // For division 3 and subdivision 12 the filter reads "CODCOR = 3 AND CODTAM = 12". Both
        // codes must be filled, or the text would be no valid condition.
        custo.SetFilter(u"CODCOR = "_s + F(g, "CODCOR").AsString().trimmed() + u" AND "_s + u"CODTAM = "_s
                        + F(g, "CODTAM").AsString().trimmed());
        custo.SetFiltered(true);
    }
    // 2. the item combos follow the row first
    for (const char *nome : {"cbCODCOR", "cbCODTAM"})
        findChild<DBComboBox *>(QString::fromLatin1(nome))->Refresh();
    // Reads the combos' texts, so it has to follow their refresh; before it the labels would name
    // the former item. The new texts then have new widths, and the labels are placed again.
    findChild<QLabel *>(u"lbIteDiv"_s)->setText(findChild<QComboBox *>(u"cbCODCOR"_s)->currentText());
    findChild<QLabel *>(u"lbIteSub"_s)->setText(findChild<QComboBox *>(u"cbCODTAM"_s)->currentText());
    posicionaRotulosGrade();
    // 3
    pcGradeChange();
    // 4
    ICMRowChanged();
    // 5
    const bool inativo = g.Active() && !g.IsEmpty() && F(g, "GRAATI").AsString() == u"F"_s;
    // An inactive item locks the whole grid, not just its row; moving to an active item runs this
    // again and opens it.
    if (ui->gdGrade->ReadOnly() != inativo)
        ui->gdGrade->SetReadOnly(inativo);
    if (ui->gdGrade->isVisible() && ui->gdGrade->isEnabled())
        ui->gdGrade->setFocus();
}

// Limits the discount rows to the current purchase reference. It leaves the former filter when a
// query is closed, when there is no reference, or when the reference has no subdivision.
void TfrmProduto::ICMRowChanged()
{
    Query &ref = *dm_->RefCompra, &desc = *dm_->Descontos, &g = *dm_->Grade;
    if (!ref.Active() || !desc.Active() || ref.IsEmpty() || F(ref, "CODTAM").IsNull())
        return;
    QStringList partes;
    // The six keys are joined with AND and each value is quoted, as in "FILMAT = '1' AND CODMAT =
    // '250'", so a discount row must match all of them.
    for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR"})
        partes << QString::fromLatin1(c) + u" = "_s + QuotedStr(F(ref, c).AsString());
    desc.SetFilter(partes.join(u" AND "_s));
    desc.SetFiltered(true);
    const bool inativo = g.Active() && !g.IsEmpty() && F(g, "GRAATI").AsString() == u"F"_s;
    if (ui->ICM->ReadOnly() != inativo)
        ui->ICM->SetReadOnly(inativo);
}

// Leaving the discount grid posts a row still being typed, so it does not stay pending while the
// user works elsewhere in the form.
void TfrmProduto::gdDesconExit()
{
    if (dm_->Descontos->Editing())
        dm_->Descontos->Post();
}

// Entering an empty grid gives the user a blank row to type into. If it stays blank, the next
// grade the user chooses removes it, and the Inclui button uses it again instead of adding
// another.
void TfrmProduto::gdGradeEnter()
{
    if (dm_->Grade->Active() && SemItens(*dm_->Grade) && gradeVazia())
        NovaLinha(*dm_->Grade);
}

// Pastes the clipboard's text into the current cell when V is released with Ctrl held. An inactive
// item, whose grid is read only, takes nothing, and neither does an empty list.
void TfrmProduto::gdGradeKeyUp(int tecla, Qt::KeyboardModifiers shift)
{
    DBGrid *grade = ui->gdGrade;
    const QMimeData *dados = QApplication::clipboard()->mimeData();
    if (!grade->isEnabled() || grade->ReadOnly() || !dados || !dados->hasText() || dados->text().isEmpty()
        || !(shift & Qt::ControlModifier) || tecla != Qt::Key_V)
        return;
    Field *f = grade->SelectedField();
    Query &g = *dm_->Grade;
    if (!f || SemItens(g))
        return;
    // written as a value typed into the cell: only where the user may type, read as typed text
    // is (a number the Brazilian way, one line, a copied cell's line break dropped), through the
    // rules; a text the field refuses is refused naming the column
    const QString campo = AjustaNomeBanco(f->FieldName()).toUpper();
    // A closed tolerance is let through although it is not editable, so that gravaCampoGrade
    // answers with the message about permission 380 instead of the key doing nothing.
    if (!campoGradeEditavel(campo) && !ToleranciaFechada(campo))
        return;
    try {
        gravaCampoGrade(campo, f->TextValue(dados->text(), grade->TitleOfField(f->FieldName())));
    } catch (const EFieldValueError &e) {
        // Only a text the field cannot read is handled here; other failures reach the wrapper of
        // the grid's event filter, which shows them.
        HandleWidgetError(e);
    }
    grade->viewport()->update();
}

// ---------------------------------------------------------------- units

void TfrmProduto::cb_UnidadChange()
{
    Query &g = *dm_->Grade;
    // Works only on a row already in edit, unlike the purchase unit's handler below, so a combo
    // that merely follows the current row changes nothing.
    if (SemItens(g) || Vazio(F(g, "REFPRO")) || !g.Editing())
        return;
    // Shown once for each product loaded: cbGradeCloseUp clears the flag when it is called for a
    // load.
    if (!AvisoUnidade) {
        ShowMessageBox(kAvisoUnidade, QString(), mb::OK);
        AvisoUnidade = true;
    }
    // The former states are kept and restored, rather than simply set to true, so a caller that
    // had switched them off finds them off still.
    const bool unifor = uniforLigado_, regras = regrasGrade_;
    uniforLigado_ = regrasGrade_ = false;
    const auto religa = qScopeGuard([this, unifor, regras] {
        uniforLigado_ = unifor;
        regrasGrade_ = regras;
    });
    editaGrade();
    F(g, "UNIDAD").SetValue(ui->cb_Unidad->currentData());
    g.Post();
}

// Writes the purchase unit chosen in the combo and posts the row, with the field rules and the
// sale unit's change event off, so the write starts neither of them. An item without a reference
// is left as it is.
void TfrmProduto::cb_UniforChange()
{
    Query &g = *dm_->Grade;
    if (SemItens(g) || Vazio(F(g, "REFPRO")))
        return;
    const bool regras = regrasGrade_;
    regrasGrade_ = false;
    ligaMudancaUnidade(false);
    const auto religa = qScopeGuard([this, regras] {
        regrasGrade_ = regras;
        ligaMudancaUnidade(true);
    });
    editaGrade();
    F(g, "UNIFOR").SetValue(ui->cb_Unifor->currentData());
    g.Post();
}

// Clears the reservation branch when its combo was left blank and the field still holds one. The
// row must be in edit and have a reference; a combo with text changes nothing here.
void TfrmProduto::DBFILRESExit()
{
    Query &g = *dm_->Grade;
    auto *filres = findChild<DBComboBox *>(u"DBFILRES"_s);
    if (!g.Editing() || Vazio(F(g, "REFPRO")) || !filres->currentText().trimmed().isEmpty() || F(g, "FILRES").IsNull())
        return;
    const bool regras = regrasGrade_;
    regrasGrade_ = false;
    const auto religa = qScopeGuard([this, regras] { regrasGrade_ = regras; });
    editaGrade();
    F(g, "FILRES").Clear();
    g.Post();
}

// ---------------------------------------------------------------- replication and marks

void TfrmProduto::btReplicarTudoClick() { replica(true); }

void TfrmProduto::btReplicarAbaixoClick() { replica(false); }

// Copies the current cell's value to the same column of all items, or of those after the current
// one. Each write goes through gdGradeFieldChanged as a typed value does, and the first refusal
// ends the run.
void TfrmProduto::replica(bool todos)
{
    DBGrid *grade = ui->gdGrade;
    Query &g = *dm_->Grade;
    // a value still in the cell's editor is written first
    if (QWidget *foco = QApplication::focusWidget(); foco && grade->isAncestorOf(foco))
        grade->setFocus();
    grade->setCurrentIndex(grade->currentIndex());
    Field *f = grade->SelectedField();
    if (!f || SemItens(g))
        return;
    const QString campo = AjustaNomeBanco(f->FieldName()).toUpper();
    // A reference belongs to one item, so it is not spread.
    if (campo == u"REFPRO"_s)
        return;
    // The division goes only to all items and only for a new product, as a saved item may not
    // change its own. The message is given for the button of all items; the other one does
    // nothing.
    if (campo == u"CODCOR"_s && (!todos || !ProdutoNovo)) {
        if (todos)
            ShowMessageBox(kReplicaDivisao, QString(), mb::OK);
        return;
    }
    // the following items never take the current item's division or subdivision
    if (campo == u"CODTAM"_s && !todos)
        return;
    // a value is spread only where the user may type it, the tolerances without 380 refused
    if (ToleranciaFechada(campo)) {
        recusaSem380();
        return;
    }
    if (!campoGradeEditavel(campo))
        return;
    // text, Boolean, float and date-time; the item combos' codes replicate as the values they are
    const bool chave = campo == u"CODCOR"_s || campo == u"CODTAM"_s;
    // Other field types, such as whole numbers, are refused with a message, except the codes of
    // division and subdivision.
    switch (f->DataType()) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::Memo: case FieldType::Boolean:
    case FieldType::Float: case FieldType::BCD: case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
        break;
    default:
        if (!chave) {
            ShowMessageBox(kNaoReplica, QString(), mb::OK);
            return;
        }
    }
    // Posting first makes the value read below the one the row really accepted, and leaves the
    // query free to move.
    if (g.Editing())
        g.Post();
    // Value and reference are copied before the walk, as the field changes its contents with each
    // row.
    const QVariant valor = f->Value();
    const QString referencia = F(g, "REFPRO").AsString();
    if (todos) {
        ligaMudancaUnidade(false);
        uniforLigado_ = false;
    }
    const int atual = g.RecNo();
    ++mudandoLinha_;
    g.DisableControls();
    replicando_ = true;
    avisosReplica_.clear();
    // Ends the run on every way out: posts a row left open, returns to the starting item and
    // restores controls, counters and events. Failures are held inside because an exception
    // leaving a scope guard's destructor would end the program.
    const auto fim = qScopeGuard([this, &g, atual, todos, grade] {
        replicando_ = false;
        try {
            if (g.Editing())
                g.Post();
            g.SetRecNo(atual);
        } catch (...) {
        }
        g.EnableControls();
        --mudandoLinha_;
        if (todos) {
            ligaMudancaUnidade(true);
            uniforLigado_ = true;
        }
        grade->viewport()->update();
        grade->setFocus();
    });
    // Without this the walk starts at the current item, which mesmoValor then skips because it
    // holds the value itself.
    if (todos)
        g.First();
    // Null is compared apart from the value, so spreading 0 still writes to an item whose field is
    // null. Items already equal are skipped, and their rules and warnings do not run.
    const auto mesmoValor = [&g, &campo, &valor] {
        const Field &destino = g.FieldByName(campo);
        return destino.IsNull() == (valor.isNull() || !valor.isValid()) && destino.Value() == valor;
    };
    for (; !g.Eof(); g.Next()) {
        // each item written as the user would type it: its rules run, and a refusal (the row
        // put back) ends the replication
        if (mesmoValor())
            continue;
        g.Edit();
        g.FieldByName(campo).SetValue(valor);
        if (!gdGradeFieldChanged(campo))
            break;
        // Ordinary columns are finished here. Only division and subdivision spread to all items go
        // on to the check of the pair.
        if (!todos || !chave) {
            if (g.Editing())
                g.Post();
            continue;
        }
        // The combos are refreshed because cbCODCORExit takes the pair from them and not from the
        // fields. Items with the source's reference are just posted.
        if (F(g, "REFPRO").AsString() != referencia) {
            for (const char *nome : {"cbCODCOR", "cbCODTAM"})
                findChild<DBComboBox *>(QString::fromLatin1(nome))->Refresh();
            cbCODCORExit(nullptr);
        }
        if (g.Editing())
            g.Post();
        // The check empties the code of a new item whose pair is already taken, so a null here
        // means refused, and the items after it would meet the same clash.
        if (g.FieldByName(campo).IsNull())
            break;
    }
}

// Writes one flag column on every row of the query and ends on the first row. The values go
// straight to the field, without calling the rules of gdGradeFieldChanged.
void TfrmProduto::MarcaColuna(Query &dataSet, const QString &campo, QChar modo)
{
    if (!dataSet.Active())
        return;
    // A row still being typed is posted first, so the walk neither loses it nor starts in the
    // middle of an edit.
    if (dataSet.Editing())
        dataSet.Post();
    ++mudandoLinha_;
    dataSet.DisableControls();
    const auto fim = qScopeGuard([this, &dataSet] {
        try {
            dataSet.First();
        } catch (...) {
        }
        dataSet.EnableControls();
        --mudandoLinha_;
    });
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        dataSet.Edit();
        Field &f = dataSet.FieldByName(campo);
        // Inverting turns "T" into "F" and anything else, null included, into "T".
        if (modo == u'I')
            f.SetValue(f.AsString() == u"T"_s ? u"F"_s : u"T"_s);
        else
            f.SetValue(QString(modo));
        dataSet.Post();
    }
}
