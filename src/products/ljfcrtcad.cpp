/*
 * Shows the attributes defined for a product, a colour and size of a product, a partner or an
 * address as a tree whose second column can be edited. A Carrega call sets the kind and key, has
 * MontaArvore build the tree, opens that kind's value query and makes it the current one, and its
 * rows then fill the tree. When the user leaves an item, ValidaItem checks the text and puts it in
 * the current query as a cached change, and Grava later writes those changes to the database. The
 * flag validando_ is shared by the signal handlers, the tree building and the checks, so that
 * changes made by the code itself are not taken for user edits.
 */
#include "products/ljfcrtcad.h"
#include "ui_ljfcrtcad.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QString>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Column 0 holds the description and also the three data roles below; the value shown and typed is
// in column 1.
constexpr int kColunaValor = 1;
constexpr int kPapelTag = Qt::UserRole;
constexpr int kPapelNumero = Qt::UserRole + 1;   // 0 a group, 1 an attribute
constexpr int kPapelDefinido = Qt::UserRole + 2;  // a logical attribute holds a value
const QString kSecao = u"CARACTERIZACAO"_s;
const QString kChave = u"EXPANDIDO"_s;
const QString kFormatoData = u"dd/MM/yyyy"_s;

// The value tables by kind: the table, its key columns (typed) and the value query's name.
struct TabelaValores {
    QString uso, tabela, consulta;
    QList<QPair<QString, QString>> chave;   // column, SQL type
};
const QList<TabelaValores> &tabelas()
{
    // The constructor pairs these entries by position with its query and update members, so the
    // order P, G, C, E has to match the arrays there.
    static const QList<TabelaValores> t = {
        {u"P"_s, u"TT_CRTXPRO"_s, u"qr_Pro"_s, {{u"FILMAT"_s, u"TEXT"_s}, {u"CODMAT"_s, u"TEXT"_s}}},
        {u"G"_s, u"TT_CRTXGRA"_s, u"qr_gra"_s, {{u"FILMAT"_s, u"TEXT"_s}, {u"CODMAT"_s, u"TEXT"_s}}},
        {u"C"_s, u"TT_CRTXCLI"_s, u"qr_cli"_s, {{u"FILCLI"_s, u"TEXT"_s}, {u"CODCLI"_s, u"TEXT"_s}}},
        {u"E"_s, u"TT_CRTXEND"_s, u"qr_End"_s,
         {{u"FILCLI"_s, u"TEXT"_s}, {u"CODCLI"_s, u"TEXT"_s}, {u"FILEND"_s, u"TEXT"_s}, {u"NUMEND"_s, u"INTEGER"_s}}},
    };
    return t;
}
// The columns of a row of each table: its key, the grade item's colour and size for G.
QList<QPair<QString, QString>> colunasChave(const TabelaValores &t)
{
    // The extra columns for G are part of a row's identity but not of the value query's
    // parameters: the query brings in the whole product and a filter then picks one colour and
    // size.
    QList<QPair<QString, QString>> c = t.chave;
    if (t.uso == "G"_L1)
        c << std::pair{u"CODCOR"_s, u"INTEGER"_s} << std::pair{u"CODTAM"_s, u"INTEGER"_s};
    return c;
}

// Builds the insert, update and delete statements from the column lists, so a key column added in
// tabelas() reaches the three of them. For P the columns come out as DESCRT, FILMAT, CODMAT,
// CODCRT, TIPCRT, USODET.
void montaAtualizacao(TLOJARAUpdateSQL &up, const TabelaValores &t)
{
    // The record's key alone matches many rows, one for each attribute; CODCRT narrows it to a
    // single value.
    const auto chave = colunasChave(t) << std::pair{u"CODCRT"_s, u"INTEGER"_s};
    QStringList colunas, valores, conjunto, onde;
    const QList<QPair<QString, QString>> todas =
        QList<QPair<QString, QString>>{{u"DESCRT"_s, u"TEXT"_s}} + chave
        + QList<QPair<QString, QString>>{{u"TIPCRT"_s, u"TEXT"_s}, {u"USODET"_s, u"TEXT"_s}};
    for (const auto &[coluna, tipo] : todas) {
        colunas << coluna;
        valores << u"CAST(:%1 AS %2)"_s.arg(coluna, tipo);
        conjunto << u"%1 = CAST(:%1 AS %2)"_s.arg(coluna, tipo);
    }
    // The row is found by the OLD_ parameters, apart from the new values in SET, as in FILMAT =
    // CAST(:OLD_FILMAT AS TEXT).
    for (const auto &[coluna, tipo] : chave)
        onde << u"%1 = CAST(:OLD_%1 AS %2)"_s.arg(coluna, tipo);
    up.SetInsertSQL({u"INSERT INTO "_s + t.tabela + u" ("_s + colunas.join(u", "_s) + u")"_s,
                     u"VALUES ("_s + valores.join(u", "_s) + u")"_s});
    up.SetModifySQL({u"UPDATE "_s + t.tabela + u" SET "_s + conjunto.join(u", "_s),
                     u" WHERE "_s + onde.join(u" AND "_s)});
    up.SetDeleteSQL({u"DELETE FROM "_s + t.tabela, u" WHERE "_s + onde.join(u" AND "_s)});
}

// The choices of a type C attribute, in the order the combo box offers them.
const QString kSqlLista = u"select *  from td_lcr where codcrt = CAST(:CODCRT AS INTEGER) order by ordlis"_s;
const QString kSqlObrigatorios =
    u"SELECT * FROM TD_CRT WHERE NN_CRT = 'T' AND USODET = CAST(:USODET AS TEXT) ORDER BY ORDCRT"_s;

// The tree's rows: the groups of the kind in tree order, then its attributes; groups are
// tagged '0' + code, attributes '1' + code under '0' + their group.
QString sqlArvore()
{
    // Both halves must give the same columns, so groups fill the attribute ones with typed NULLs,
    // and EDITA tells the two apart. An attribute with CODTAB 7 and CODDET 12 gets the tag 17 and
    // the parent 012. The leading digit keeps a group and an attribute with the same code from
    // colliding in the item map.
    return u"SELECT 'F' AS MONTOU, INT.* FROM ("
           "(SELECT '0' || CAST(ARV.CODTAB AS TEXT) AS CODTAB, '0' || CAST(ARV.PAIDET AS TEXT) AS PAIDET,"
           "        ARV.DESDET AS DESCRI, ARV.USODET, 'F' AS EDITA, CAST(NULL AS VARCHAR(40)) AS MINCRT,"
           "        CAST(NULL AS VARCHAR(40)) AS MAXCRT, CAST(NULL AS INTEGER) AS DECCRT,"
           "        CAST(NULL AS CHAR(1)) AS NN_CRT, CAST(NULL AS CHAR(1)) AS TIPCRT"
           "   FROM ("_s
           + SQLArvore(u"codtab,paidet,desdet,usodet,orddet"_s, u"td_det"_s, u"to_char(codtab)"_s, u"paidet"_s,
                       QString(), true)
           + u") ARV"
             "  WHERE ARV.USODET = CAST(:USODET AS TEXT)"
             "  ORDER BY ARV.ORDDET, ARV.DESDET)"
             " union all ("
             " SELECT '1' || CAST(CRT.CODTAB AS TEXT), '0' || CAST(CRT.CODDET AS TEXT), CRT.DESCRT, CRT.USODET, 'T',"
             "        CRT.MINCRT, CRT.MAXCRT, CRT.DECCRT, CRT.NN_CRT, CRT.TIPCRT"
             "   FROM TD_CRT CRT"
             "  WHERE CRT.USODET = CAST(:USODET AS TEXT)"
             "  ORDER BY CRT.ORDCRT)) INT"_s;
}

// Text made only of spaces counts as no value, both for typed values and for limits.
bool vazio(const QString &s) { return s.trimmed().isEmpty(); }

// A number as users type it: decimal comma with thousands points, or a decimal point when
// there is no comma; an exponent; negative with a minus sign or in parentheses.
std::optional<double> numero(QString texto)
{
    texto = texto.trimmed();
    bool negativo = false;
    // Parentheses negate what they enclose: (2,5) gives -2.5. The size test leaves "()" to fail in
    // the conversion below.
    if (texto.size() > 2 && texto.startsWith(u'(') && texto.endsWith(u')')) {
        negativo = true;
        texto = texto.mid(1, texto.size() - 2).trimmed();
    }
    bool ok = false;
    double v = 0;
    if (texto.contains(u',')) {
        // the comma is the decimal separator, points group the thousands
        v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto, &ok);
        // If the locale refuses the text, for instance over where the points stand, they are
        // dropped and the comma becomes the decimal point: 1.23,5 is then read as 123.5.
        if (!ok) {
            QString simples = texto;
            simples.remove(u'.').replace(u',', u'.');
            v = QLocale::c().toDouble(simples, &ok);
        }
    } else {
        // without a comma a point is the decimal separator ("2.5" is two and a half)
        v = QLocale::c().toDouble(texto, &ok);
    }
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return negativo ? -v : v;
}

// Tries the two-digit form first and then the short one, so 5/3/2024 is read as 5 March 2024.
// Limits and typed values both come through here, which makes them comparable as dates.
std::optional<QDate> comoData(const QString &texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), kFormatoData);
    if (d.isValid())
        return d;
    const QDate curta = QDate::fromString(texto.trimmed(), u"d/M/yyyy"_s);
    if (curta.isValid())
        return curta;
    return std::nullopt;
}

// The editors of the value column, by the attribute's type.
class EditorCaracteristica : public QStyledItemDelegate {
public:
    explicit EditorCaracteristica(TfrmCaraterizacaoCadastro *frame) : QStyledItemDelegate(frame), frame_(frame) {}

    // Qt calls this when editing starts. Returning null means no editor: for groups, for the
    // description column and for logical attributes, whose check box is enough. A type without a
    // case of its own gets a plain line edit.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TfrmCaraterizacaoCadastro::Atributo *a = atributo(index);
        // The item flags make the whole row editable, so this column test is what keeps the
        // description from being changed.
        if (!a || index.column() != kColunaValor || a->tipo == "L"_L1)
            return nullptr;
        if (a->tipo == "C"_L1) {
            auto *c = new QComboBox(parent);
            // The blank first entry lets the user take a choice back.
            c->addItem(QString());
            c->addItems(a->lista);
            return c;
        }
        if (a->tipo == "D"_L1) {
            auto *d = new QDateEdit(parent);
            d->setDisplayFormat(kFormatoData);
            d->setCalendarPopup(true);
            return d;
        }
        auto *e = new QLineEdit(parent);
        // This only limits the characters that can be typed; whether they form a number is decided
        // by numero() in ValidaItem.
        if (a->tipo == "N"_L1)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[-+0-9.,eE() ]*"_s), e));
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString texto = index.data(Qt::DisplayRole).toString();
        // findText gives -1 for a text that is not in the list, and qMax turns that into 0, the
        // blank entry.
        if (auto *c = qobject_cast<QComboBox *>(editor))
            c->setCurrentIndex(qMax(0, c->findText(texto)));
        else if (auto *d = qobject_cast<QDateEdit *>(editor)) {
            // a stored text that is no date leaves the picker as it is
            if (const auto valor = comoData(texto))
                d->setDate(*valor);
            else
                d->setDate(QDate::currentDate());
        } else if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->setText(texto);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString texto;
        if (auto *c = qobject_cast<QComboBox *>(editor))
            texto = c->currentText();
        else if (auto *d = qobject_cast<QDateEdit *>(editor))
            texto = d->date().toString(kFormatoData);
        else if (auto *e = qobject_cast<QLineEdit *>(editor))
            texto = e->text();
        // The text goes into the item unchecked. The itemChanged handler passes over non-logical
        // attributes, so the check comes when the item or the tree is left.
        model->setData(index, texto, Qt::DisplayRole);
    }

private:
    const TfrmCaraterizacaoCadastro::Atributo *atributo(const QModelIndex &index) const
    {
        auto *arvore = frame_->Inspector();
        return frame_->AtributoDoItem(arvore->itemFromIndex(index.siblingAtColumn(0)));
    }
    TfrmCaraterizacaoCadastro *frame_;
};

}  // namespace

TfrmCaraterizacaoCadastro::TfrmCaraterizacaoCadastro(QWidget *parent, Connection *db)
    : QWidget(parent), ui(new Ui::TfrmCaraterizacaoCadastro), db_(db)
{
    ui->setupUi(this);
    setObjectName(u"frmCaraterizacaoCadastro"_s);
    // The view does not take ownership of a delegate; the frame passed as parent is what deletes
    // it.
    ui->Inspector->setItemDelegate(new EditorCaracteristica(this));
    ui->Inspector->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->Inspector->header()->setStretchLastSection(true);

    // The queries are direct children of the frame because db() looks for them there when the
    // connection arrives late.
    auto consulta = [this](const QString &nome) {
        auto *q = new Query(db_, this);
        q->setObjectName(nome);
        return q;
    };
    qrDin_caract = consulta(u"qrDin_caract"_s);
    qr_NotNull = consulta(u"qr_NotNull"_s);
    qr_NotNull->SQL().SetText(kSqlObrigatorios);
    // Same order as tabelas(): the loop index picks the table, the query member, the update member
    // and the name together.
    Query **valores[] = {&qr_Pro, &qr_gra, &qr_cli, &qr_End};
    TLOJARAUpdateSQL **atualizacoes[] = {&up_Pro, &up_gra, &up_Cli, &up_end};
    const char *nomesAtualizacao[] = {"up_Pro", "up_gra", "up_Cli", "up_end"};
    for (int i = 0; i < tabelas().size(); ++i) {
        const TabelaValores &t = tabelas().at(i);
        Query *q = consulta(t.consulta);
        QStringList onde;
        for (const auto &[coluna, tipo] : t.chave)
            onde << u"%1 = CAST(:%1 AS %2)"_s.arg(coluna, tipo);
        // Only the record's own key is a parameter here, for E four columns and for the other
        // kinds two, so one open brings in the values of one record.
        q->SQL().SetText(u"SELECT * FROM "_s + t.tabela + u" WHERE "_s + onde.join(u" AND "_s));
        // Posts stay in memory until Grava applies them through the update object set below.
        q->SetCachedUpdates(true);
        auto *up = new TLOJARAUpdateSQL(this);
        up->setObjectName(QString::fromLatin1(nomesAtualizacao[i]));
        montaAtualizacao(*up, t);
        q->SetUpdateObject(up);
        *valores[i] = q;
        *atualizacoes[i] = up;
    }

    connect(ui->Expande, &QToolButton::clicked, this, [this] { ExpandeClick(); });
    connect(ui->contrai, &QToolButton::clicked, this, [this] { contraiClick(); });
    connect(ui->Inspector, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *atual, QTreeWidgetItem *anterior) {
                // With no previous item there is nothing to check. The flag stops the handler from
                // answering the selection changes made by MontaArvore and by the refusal below.
                if (validando_ || !anterior || anterior == atual)
                    return;
                if (!ValidaItem(anterior)) {
                    // the change is undone: the refused item stays current
                    validando_ = true;
                    ui->Inspector->setCurrentItem(anterior, kColunaValor);
                    validando_ = false;
                }
            });
    // A logical attribute's check box is its value: stored as soon as it is ticked or cleared.
    connect(ui->Inspector, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int coluna) {
        const Atributo *a = AtributoDoItem(item);
        // Only the value column of a logical attribute is stored at once; the other types wait
        // until the item is left.
        if (validando_ || coluna != kColunaValor || !a || a->tipo != "L"_L1)
            return;
        validando_ = true;
        // From here on the attribute has an answer, so an empty box means F and no longer "not
        // filled in".
        item->setData(0, kPapelDefinido, true);
        validando_ = false;
        // Called after the flag is released, since ValidaItem returns without storing anything
        // while it is set.
        ValidaItem(item);
    });
    // Covers the case in which the current item does not change but the user leaves the tree, for
    // example to press a button elsewhere in the form.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *depois) {
        auto dentro = [this](QWidget *w) { return w && (w == ui->Inspector || ui->Inspector->isAncestorOf(w)); };
        // An open editor is a descendant of the tree, so moving between the two is not leaving. A
        // null new widget, as when the application loses the focus, does count as leaving.
        if (!validando_ && dentro(antes) && !dentro(depois) && ui->Inspector->currentItem())
            ValidaItem(ui->Inspector->currentItem());
    });
}

TfrmCaraterizacaoCadastro::~TfrmCaraterizacaoCadastro()
{
    // the focus moves while the widgets go: nothing is checked any more
    validando_ = true;
    // The handler of this signal reads ui, which is deleted next, while the child widgets
    // themselves go later with the QWidget base. The connection therefore has to be cut first.
    disconnect(qApp, nullptr, this, nullptr);
    delete ui;
}

QTreeWidget *TfrmCaraterizacaoCadastro::Inspector() const { return ui->Inspector; }
QToolButton *TfrmCaraterizacaoCadastro::Expande() const { return ui->Expande; }
QToolButton *TfrmCaraterizacaoCadastro::contrai() const { return ui->contrai; }

// A frame created without a connection takes the shared one on first use and hands it to the
// queries already created. Code that opens a query has to pass through here beforehand; the
// Carrega methods do so through MontaArvore.
Connection &TfrmCaraterizacaoCadastro::db()
{
    if (!db_) {
        db_ = &SharedDatabase();
        for (Query *q : findChildren<Query *>(Qt::FindDirectChildrenOnly))
            q->SetConnection(db_);
    }
    return *db_;
}

// Builds the tree of one kind; it does not touch the value queries. The same tree serves the
// following records of that kind, and the caller fills in the values afterwards.
void TfrmCaraterizacaoCadastro::MontaArvore(const QString &uso)
{
    // A changed attribute definition is therefore not read again until another kind has been
    // loaded in between. A tree that came out empty is tried again on each call.
    if (arvore_ == uso && !itens_.isEmpty())
        return;
    db();
    QTreeWidget *arvore = ui->Inspector;
    // Setting check boxes and the current item raises the tree's signals; without the flag they
    // would be handled as edits while the tree is half built.
    validando_ = true;
    arvore->clear();
    itens_.clear();
    atributos_.clear();
    arvore_.clear();
    qrDin_caract->Close();
    qrDin_caract->SQL().SetText(sqlArvore());
    qrDin_caract->ParamByName(u"USODET"_s).SetAsString(uso);
    // The query is left open after the build: ValidaItem accepts items without checking or storing
    // them while it is not active.
    qrDin_caract->Open();

    struct Linha {
        QString tag, pai, descricao;
        bool edita;
        Atributo atributo;
        bool montou = false;
    };
    // The rows are copied out first because placing them may take several passes.
    QList<Linha> linhas;
    for (qrDin_caract->First(); !qrDin_caract->Eof(); qrDin_caract->Next()) {
        auto texto = [this](const char *c) { return qrDin_caract->FieldByName(QString::fromLatin1(c)).AsString(); };
        Linha l{texto("CODTAB").trimmed(), texto("PAIDET").trimmed(), texto("DESCRI"), texto("EDITA") == "T"_L1, {}};
        // The values follow the field order of Atributo; the last one, the list of choices, is
        // filled further down for type C only.
        l.atributo = {texto("DESCRI"), texto("TIPCRT").trimmed(), texto("MINCRT"), texto("MAXCRT"),
                      texto("DECCRT"), texto("NN_CRT"), {}};
        linhas << l;
    }
    // Passes until one places nothing: a row whose parent never comes (a group under a group
    // of another kind, an attribute of a missing group) is left out.
    for (bool colocou = true; colocou;) {
        colocou = false;
        for (Linha &l : linhas) {
            if (l.montou)
                continue;
            QTreeWidgetItem *item = nullptr;
            // An empty parent or a bare 0, the prefix without a code, means a top-level row.
            if (!l.pai.isEmpty() && l.pai != "0"_L1) {
                QTreeWidgetItem *pai = itens_.value(l.pai);
                // The parent may come later in the list. If group 012 stands after its attribute
                // 17, the first pass skips 17 and places 012, and the second pass places 17 under
                // it.
                if (!pai)
                    continue;
                item = new QTreeWidgetItem(pai);
                pai->setExpanded(true);
            } else {
                item = new QTreeWidgetItem(arvore);
            }
            item->setText(0, l.descricao);
            item->setData(0, kPapelTag, l.tag);
            item->setData(0, kPapelNumero, l.edita ? 1 : 0);
            if (l.edita) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
                if (l.atributo.tipo == "C"_L1) {
                    Query lista(&db());
                    lista.SQL().SetText(kSqlLista);
                    lista.ParamByName(u"CODCRT"_s).SetAsInteger(l.tag.mid(1, 3).toInt());
                    lista.Open();
                    for (; !lista.Eof(); lista.Next())
                        l.atributo.lista << lista.FieldByName(u"DESLES"_s).AsString();
                }
                if (l.atributo.tipo == "L"_L1) {
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    // Qt draws a check box only once a check state is set. kPapelDefinido is still
                    // missing, so the attribute reads as empty and not as F.
                    item->setCheckState(kColunaValor, Qt::Unchecked);
                }
                // The map receives a copy, so the insert has to come after the choices are loaded.
                atributos_.insert(l.tag, l.atributo);
            } else {
                // a group: no editor, not chosen
                item->setFlags(Qt::ItemIsEnabled);
                item->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
                QFont negrito = item->font(0);
                negrito.setBold(true);
                item->setFont(0, negrito);
            }
            itens_.insert(l.tag, item);
            l.montou = true;
            colocou = true;
        }
    }
    // Set only after the rows are placed, so a load that fails before this point is not mistaken
    // for a finished tree on the next call.
    arvore_ = uso;
    if (arvore->topLevelItemCount() > 0)
        arvore->setCurrentItem(arvore->topLevelItem(0));
    validando_ = false;
    aplicaExpansao();
}

// Applies the expanded or collapsed state last saved by the two buttons, with expanded as the
// default. The value is written back so that the key is present in the settings even if no button
// was pressed.
void TfrmCaraterizacaoCadastro::aplicaExpansao()
{
    IniFile ini(ArquivoIni());
    const bool expandido = ini.ReadBool(kSecao, kChave, true);
    if (expandido)
        ui->Inspector->expandAll();
    else
        ui->Inspector->collapseAll();
    ini.WriteBool(kSecao, kChave, expandido);
}

void TfrmCaraterizacaoCadastro::ExpandeClick()
{
    ui->Inspector->expandAll();
    IniFile(ArquivoIni()).WriteBool(kSecao, kChave, true);
}

void TfrmCaraterizacaoCadastro::contraiClick()
{
    ui->Inspector->collapseAll();
    IniFile(ArquivoIni()).WriteBool(kSecao, kChave, false);
}

// Takes the prefixed tag, such as 17 for attribute 7, and gives null when the tree has no such
// row.
QTreeWidgetItem *TfrmCaraterizacaoCadastro::Item(const QString &tag) const { return itens_.value(tag.trimmed()); }

// Gives null for a group, for a null item and for a tag without a definition. The pointer leads
// into atributos_ and must not be kept across MontaArvore, which empties it.
const TfrmCaraterizacaoCadastro::Atributo *TfrmCaraterizacaoCadastro::AtributoDoItem(const QTreeWidgetItem *item) const
{
    if (!item || item->data(0, kPapelNumero).toInt() != 1)
        return nullptr;
    auto it = atributos_.constFind(item->data(0, kPapelTag).toString());
    return it == atributos_.constEnd() ? nullptr : &*it;
}

// Reads a value in the form in which it is stored. A logical attribute has three states: T, F, and
// empty as long as nobody has answered it.
QString TfrmCaraterizacaoCadastro::TextoItem(const QTreeWidgetItem *item) const
{
    const Atributo *a = AtributoDoItem(item);
    if (a && a->tipo == "L"_L1) {
        if (!item->data(0, kPapelDefinido).toBool())
            return QString();
        return item->checkState(kColunaValor) == Qt::Checked ? u"T"_s : u"F"_s;
    }
    return item ? item->text(kColunaValor) : QString();
}

// The counterpart of TextoItem, for values set by code: the handlers stay quiet, so nothing is
// checked or stored.
void TfrmCaraterizacaoCadastro::DefineTextoItem(QTreeWidgetItem *item, const QString &texto)
{
    const Atributo *a = AtributoDoItem(item);
    // The earlier state is put back instead of false because recusa and ValidaItem call this while
    // the flag is already set.
    const bool antes = validando_;
    validando_ = true;
    if (a && a->tipo == "L"_L1) {
        // Text other than T or F leaves a logical attribute unanswered, with its box cleared.
        const bool definido = texto.trimmed() == "T"_L1 || texto.trimmed() == "F"_L1;
        item->setCheckState(kColunaValor, texto.trimmed() == "T"_L1 ? Qt::Checked : Qt::Unchecked);
        item->setData(0, kPapelDefinido, definido);
    } else {
        item->setText(kColunaValor, texto);
    }
    validando_ = antes;
}

// From here on ValidaItem stores into this query and Grava writes it.
void TfrmCaraterizacaoCadastro::usaValores(Query *valores)
{
    atual_ = valores;
    mostraValores();
}

void TfrmCaraterizacaoCadastro::mostraValores()
{
    // The tree is shared by successive records, so the previous record's values are cleared before
    // the rows are read; an attribute without a row must end up blank.
    for (auto it = itens_.cbegin(); it != itens_.cend(); ++it)
        if (AtributoDoItem(it.value()))
            DefineTextoItem(it.value(), QString());
    if (!atual_ || !atual_->Active())
        return;
    for (atual_->First(); !atual_->Eof(); atual_->Next()) {
        const QString tag = u"1"_s + atual_->FieldByName(u"CODCRT"_s).AsString().trimmed();
        // A stored value whose attribute is not in the tree is skipped here and its row is left
        // alone.
        if (QTreeWidgetItem *item = Item(tag))
            DefineTextoItem(item, atual_->FieldByName(u"DESCRT"_s).AsString());
    }
}

void TfrmCaraterizacaoCadastro::CarregaProduto(const QString &filmat, const QString &codmat)
{
    uso_ = u"P"_s;
    // Comes before the queries are used, because on the first load it is the step that gives them
    // their connection.
    MontaArvore(uso_);
    // The slots of chave_ depend on the kind: two for P and C, while G adds colour and size and E
    // adds FILEND and NUMEND. ValidaItem copies them into each new row.
    chave_[0] = filmat;
    chave_[1] = codmat;
    chave_[2].clear();
    chave_[3].clear();
    qr_Pro->Close();
    qr_Pro->SetFiltered(false);
    qr_Pro->ParamByName(u"FILMAT"_s).SetAsString(filmat);
    qr_Pro->ParamByName(u"CODMAT"_s).SetAsString(codmat);
    qr_Pro->Open();
    usaValores(qr_Pro);
}

void TfrmCaraterizacaoCadastro::CarregaGrade(const QString &filmat, const QString &codmat, int codcor, int codtam)
{
    uso_ = u"G"_s;
    MontaArvore(uso_);
    chave_[0] = filmat;
    chave_[1] = codmat;
    chave_[2] = QString::number(codcor);
    chave_[3] = QString::number(codtam);
    // The query holds the values of the whole product, so it is reopened only when the product
    // changes. Going from one colour and size to another changes just the filter, and cached edits
    // of the others stay in the open query.
    if (!qr_gra->Active() || qr_gra->ParamByName(u"FILMAT"_s).AsString() != filmat
        || qr_gra->ParamByName(u"CODMAT"_s).AsString() != codmat) {
        qr_gra->Close();
        qr_gra->ParamByName(u"FILMAT"_s).SetAsString(filmat);
        qr_gra->ParamByName(u"CODMAT"_s).SetAsString(codmat);
        qr_gra->Open();
    }
    // For colour 3 and size 12 the filter reads CODCOR = 3 AND CODTAM = 12. It must be on before
    // usaValores, which shows the rows the query lets through.
    qr_gra->SetFilter(u"CODCOR = "_s + chave_[2] + u" AND CODTAM = "_s + chave_[3]);
    qr_gra->SetFiltered(true);
    usaValores(qr_gra);
}

void TfrmCaraterizacaoCadastro::CarregaParceiro(const QString &filcli, const QString &codcli)
{
    uso_ = u"C"_s;
    MontaArvore(uso_);
    chave_[0] = filcli;
    chave_[1] = codcli;
    chave_[2].clear();
    chave_[3].clear();
    qr_cli->Close();
    qr_cli->ParamByName(u"FILCLI"_s).SetAsString(filcli);
    qr_cli->ParamByName(u"CODCLI"_s).SetAsString(codcli);
    qr_cli->Open();
    usaValores(qr_cli);
}

void TfrmCaraterizacaoCadastro::CarregaEndereco(const QString &filcli, const QString &codcli, const QString &filend,
                                                int numend)
{
    uso_ = u"E"_s;
    MontaArvore(uso_);
    chave_[0] = filcli;
    chave_[1] = codcli;
    chave_[2] = filend;
    chave_[3] = QString::number(numend);
    qr_End->Close();
    qr_End->ParamByName(u"FILCLI"_s).SetAsString(filcli);
    qr_End->ParamByName(u"CODCLI"_s).SetAsString(codcli);
    qr_End->ParamByName(u"FILEND"_s).SetAsString(filend);
    qr_End->ParamByName(u"NUMEND"_s).SetAsInteger(numend);
    qr_End->Open();
    usaValores(qr_End);
}

// Gives one message line for each mandatory attribute of the current kind that is blank, or an
// empty string if there is none. It reads the tree and not the stored rows, and it neither shows
// the text nor stops a save; that is up to the caller.
QString TfrmCaraterizacaoCadastro::ValidaObrigatorios()
{
    QString texto;
    qr_NotNull->Close();
    db();
    qr_NotNull->ParamByName(u"USODET"_s).SetAsString(uso_);
    qr_NotNull->Open();
    for (; !qr_NotNull->Eof(); qr_NotNull->Next()) {
        QTreeWidgetItem *item = Item(u"1"_s + qr_NotNull->FieldByName(u"CODTAB"_s).AsString().trimmed());
        // A logical attribute that was never answered is blank too, whereas one answered F is
        // filled in. Mandatory attributes without a row in the tree are passed over.
        if (item && vazio(TextoItem(item)))
            texto += u"O campo "_s + qr_NotNull->FieldByName(u"DESCRT"_s).AsString() + u" é obrigatório."_s + u"\r\n"_s;
    }
    qr_NotNull->Close();
    return texto;
}

// Writes the cached changes of the current value query only, so changes under one kind have to be
// written before another kind is loaded.
void TfrmCaraterizacaoCadastro::Grava()
{
    if (!atual_ || !atual_->Active())
        return;
    // Inside the caller's save the values are a savepoint of its transaction: the caller
    // commits or undoes them with the rest.
    UnitOfWork unidade(db());
    // For G the filter shows a single colour and size; it is lifted so that the edits made under
    // the others are within reach as well.
    const bool filtrado = atual_->Filtered();
    atual_->SetFiltered(false);
    // Puts the filter back on the way out, also when applying the updates throws.
    struct Refiltra {
        Query *q;
        bool filtrado;
        ~Refiltra() { q->SetFiltered(filtrado); }
    } refiltra{atual_, filtrado};
    // through the connection, so a rollback of the caller's transaction leaves the values to
    // be written again
    if (atual_->UpdatesPending())
        db().ApplyUpdates({atual_});
    unidade.Commit();
    // In a nested save the outer transaction can still be undone, so the changes are not marked as
    // written here.
    if (!unidade.Nested())
        atual_->CommitUpdates();
}

// Reports a refused value, blanks it in the tree and in its cached row, and returns false so that
// ValidaItem can return the result directly. An attribute without a row gets none.
bool TfrmCaraterizacaoCadastro::recusa(QTreeWidgetItem *item, const QString &texto)
{
    ExibeMensagem(texto, u"Erro"_s, TipoMensagem::Erro);
    DefineTextoItem(item, QString());
    ui->Inspector->setFocus();
    if (atual_ && atual_->Active()
        && atual_->Locate(u"CODCRT"_s, item->data(0, kPapelTag).toString().mid(1).trimmed().toInt())) {
        atual_->Edit();
        atual_->FieldByName(u"DESCRT"_s).SetAsString(u""_s);   // an empty text, not NULL
        atual_->Post();
    }
    return false;
}

// Checks one item and, if its value is accepted, caches it in the current query. It returns false
// only for a refused value, which lets the caller keep the user on that item.
bool TfrmCaraterizacaoCadastro::ValidaItem(QTreeWidgetItem *item)
{
    const Atributo *a = AtributoDoItem(item);
    if (!a || !qrDin_caract->Active() || validando_)
        return true;
    // Messages shown during the check move the focus, and the focus handler would otherwise start
    // a second check of the same item.
    validando_ = true;
    // Clears the flag on each of the many returns below. Plain false is right, since the test
    // above has already turned away calls made while it was set.
    struct Solta {
        bool &v;
        ~Solta() { v = false; }
    } solta{validando_};
    const Atributo atributo = *a;
    QString valor = TextoItem(item);
    const QString faixa = u"O Valor digitado para o campo "_s + atributo.descricao + u" deve estar entre: %1 e %2 ."_s;
    if (!vazio(valor)) {
        if (atributo.tipo == "N"_L1) {
            const auto v = numero(valor);
            if (!v)
                return recusa(item, u"'"_s + valor + u"' não é um número válido."_s);
            // Limits are stored with a decimal point, so 2.5 becomes 2,5 for numero() and for the
            // message. A limit that is blank or unreadable is not applied, and both ends are part
            // of the range.
            const QString minimo = QString(atributo.minimo).replace(u'.', u',');
            const QString maximo = QString(atributo.maximo).replace(u'.', u',');
            const auto vmin = vazio(minimo) ? std::nullopt : numero(minimo);
            const auto vmax = vazio(maximo) ? std::nullopt : numero(maximo);
            if ((vmin && *v < *vmin) || (vmax && *v > *vmax))
                return recusa(item, faixa.arg(minimo, maximo));
            const int decimais = atributo.decimais.trimmed().toInt();
            // An attribute without decimals refuses either separator outright, even one that only
            // groups thousands, such as 1.000.
            if (decimais <= 0) {
                if (valor.contains(u',') || valor.contains(u'.'))
                    return recusa(item, u"O campo "_s + atributo.descricao + u" não permite valores com decimais."_s);
            } else {
                // The decimals are the digits after the last separator (the ones before it
                // group thousands); an exponent or a closing parenthesis after them stays.
                for (const QChar separador : {u',', u'.'}) {
                    const int posicao = int(valor.lastIndexOf(separador));
                    // Skips a separator that is followed by the other kind. In 1.234,567 the comma
                    // is taken and the point is passed over as a thousands mark.
                    if (posicao < 0 || valor.indexOf(separador == u',' ? u'.' : u',', posicao) >= 0)
                        continue;
                    int fim = posicao + 1;
                    while (fim < valor.size() && valor.at(fim).isDigit())
                        ++fim;
                    if (fim - posicao - 1 <= decimais)
                        continue;
                    ExibeMensagem(u"A precisão deste valor esta maior que a definida em cadastro. O valor será truncado."_s,
                                  u"Erro"_s, TipoMensagem::Erro);
                    // With two decimals 1.234,567 becomes 1.234,56, and (1,239) becomes (1,23),
                    // because what follows the digits is kept. The digits are cut, not rounded,
                    // and the shortened text is also what gets stored below.
                    valor = valor.left(posicao + 1 + decimais) + valor.mid(fim);
                    DefineTextoItem(item, valor);
                }
            }
        } else if (atributo.tipo == "D"_L1) {
            const auto v = comoData(valor);
            if (!v)
                return recusa(item, u"'"_s + valor + u"' não é uma data válida."_s);
            const auto vmin = vazio(atributo.minimo) ? std::nullopt : comoData(atributo.minimo);
            const auto vmax = vazio(atributo.maximo) ? std::nullopt : comoData(atributo.maximo);
            if ((vmin && *v < *vmin) || (vmax && *v > *vmax))
                return recusa(item, faixa.arg(atributo.minimo, atributo.maximo));
        } else if (atributo.tipo == "S"_L1) {
            // Text limits are compared character by character, so 10 comes before 2 and would fail
            // a minimum of 2.
            if ((!vazio(atributo.minimo) && valor < atributo.minimo)
                || (!vazio(atributo.maximo) && valor > atributo.maximo))
                return recusa(item, faixa.arg(atributo.minimo, atributo.maximo));
        }
    }
    // With no record loaded the value is checked but has nowhere to go.
    if (!atual_ || !atual_->Active())
        return true;
    const QString tag = item->data(0, kPapelTag).toString();
    const int codcrt = tag.mid(1).trimmed().toInt();
    if (atual_->Locate(u"CODCRT"_s, codcrt)) {
        // Leaving an item without changing it must not add an update to the pending ones. A value
        // that was emptied keeps its row, with a blank text.
        if (atual_->FieldByName(u"DESCRT"_s).AsString() != valor) {
            atual_->Edit();
            atual_->FieldByName(u"DESCRT"_s).SetAsString(valor);
            atual_->Post();
        }
        return true;
    }
    // No row and no value: nothing is created, so merely walking through the tree leaves no blank
    // rows behind.
    if (vazio(valor))
        return true;
    atual_->Append();
    atual_->FieldByName(u"DESCRT"_s).SetAsString(valor);
    atual_->FieldByName(u"TIPCRT"_s).SetAsString(atributo.tipo);
    atual_->FieldByName(u"USODET"_s).SetAsString(uso_);
    atual_->FieldByName(u"CODCRT"_s).SetAsInteger(codcrt);
    // The key columns come from the last Carrega call, not from the query. For G, colour and size
    // must be filled in before the post, or the new row would not match the filter that is on.
    if (uso_ == "C"_L1 || uso_ == "E"_L1) {
        atual_->FieldByName(u"FILCLI"_s).SetAsString(chave_[0]);
        atual_->FieldByName(u"CODCLI"_s).SetAsString(chave_[1]);
        if (uso_ == "E"_L1) {
            atual_->FieldByName(u"FILEND"_s).SetAsString(chave_[2]);
            atual_->FieldByName(u"NUMEND"_s).SetAsInteger(chave_[3].toInt());
        }
    } else {
        atual_->FieldByName(u"FILMAT"_s).SetAsString(chave_[0]);
        atual_->FieldByName(u"CODMAT"_s).SetAsString(chave_[1]);
        if (uso_ == "G"_L1) {
            atual_->FieldByName(u"CODCOR"_s).SetAsInteger(chave_[2].toInt());
            atual_->FieldByName(u"CODTAM"_s).SetAsInteger(chave_[3].toInt());
        }
    }
    atual_->Post();
    return true;
}
