// TfrmProduto: the grade tabs of prices, stock and cost history. Every grade item sells at a
// price per price table and keeps stock parameters per branch: showing a tab completes those
// rows (the stored items' missing prices are written at once, a new item's wait in the cache);
// the price grid's marks and replications change the cached rows only, for the save to write.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <QSet>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The number is also spelled out in the message just below ("070"), so the two change together.
// permitePrecos is where both are used.
constexpr int kPermissaoPrecos = 70;
const QString kSemPermissaoPrecos = u"Usuário sem permissão \"070 - Alterar preços\""_s;
const QString kAvisoPermissao = u"Aviso Permissão"_s;
const QString kNaoReplicavel = u"Este valor não pode ser replicado"_s;
const QString kTipoNaoReplicavel = u"Este tipo de dado não pode ser replicado."_s;
const QString kMarkupInvalido = u"O valor válido para Markup é de 0% a 99%."_s;

// The stored grade items' price rows missing for some price table, compared column by column.
const QString kFaltantes = uR"(  FROM TT_GRA GRA, TT_TPR TPR
 WHERE GRA.FILMAT = :FILMAT
   AND GRA.CODMAT = :CODMAT
   AND NOT EXISTS (SELECT 1 FROM TT_PRE PRE
                    WHERE PRE.FILPRE = TPR.CODFIL AND PRE.CODPRE = TPR.CODPRE
                      AND PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT
                      AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM))"_s;
// The missing rows' count, and what tells whether the product's stored price rows changed since
// their keys were read: how many there are and their highest number (a row written later takes a
// higher one; a row's key never changes).
const QString kContaFaltantes = u"SELECT COUNT(*) AS QTD,\n"
                                u"       (SELECT COUNT(*) || '/' || COALESCE(MAX(SEQUEN), 0) FROM TT_PRE\n"
                                u"         WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT) AS GUARDADAS\n"_s + kFaltantes;
// A row another station inserted meanwhile is passed over.
const QString kInsereFaltantes = uR"(INSERT INTO TT_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, ULTREA,
                    CODMOE, FLGEST, PRECOV, MULTIP, DESMAX, PERLUC, DESIDE)
SELECT TPR.CODFIL, TPR.CODPRE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, AGORA() AS ULTREA,
       '0' AS CODMOE, 'T' AS FLGEST, NULL AS PRECOV, NULL AS MULTIP, NULL AS DESMAX,
       NULL AS PERLUC, 0 AS DESIDE
)"_s + kFaltantes + uR"(
ON CONFLICT ON CONSTRAINT UK_PRE_ITEM DO NOTHING)"_s;
// CriaPrecosFaltantes reads these columns by position: the first six make a ChavePreco in its own
// order, and the seventh, SEQUEN, gives the highest number. Moving a column here means moving it
// there too.
const QString kChavesGuardadas = u"SELECT FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, SEQUEN FROM TT_PRE"
                                 u" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s;

// Every branch, active or not.
const QString kFiliais = u"SELECT COALESCE(CODFIL,'')||' ('||COALESCE(NOMFIL,'')||')'||CASE FILATI WHEN 'F' THEN "
                         u"' --> Desativado' ELSE '' END AS NOMFIL, FILATI, CODFIL FROM TD_FIL ORDER BY CODFIL"_s;

// The columns whose value the replication commands copy.
const QStringList kReplicaveis{u"PRECOV"_s, u"DESMAX"_s, u"MARKUP"_s, u"MULTIP"_s, u"PERLUC"_s, u"DESIDE"_s};

// One grid column as plain data, turned into a GridColumn by Colunas. The field name is read as
// Latin-1 and the title as UTF-8, so accents belong in the title alone. A "~" in a title is turned
// back into a space when pmReplicar_gradePopup puts the title into a menu text.
struct Coluna {
    const char *campo;
    int largura;
    const char *titulo;
    bool somenteLeitura;
};
const Coluna kColunasPreco[] = {
    {"REPLIC", 7, "Replicar", false},   {"DESPRE", 25, "Tabela", true},
    {"PRECOV", 12, "Valor", false},     {"CODMOE", 10, "Moeda", false},
    {"FLGEST", 6, "Ativa", false},      {"DESMAX", 10, "Desconto~Máximo (%)", false},
    {"DESIDE", 10, "Desconto~Ideal (%)", false}, {"MULTIP", 10, "Multiplicador", false},
    {"MARKUP", 8, "Markup", false},     {"PERLUC", 8, "% Lucro", false},
};
const Coluna kColunasEstoque[] = {
    {"NOMFIL", 30, "Filial", true},
    {"QTDEST", 10, "Qtdade~estoque", true},
    {"RESERV", 10, "Qtdade~reservada", true},
    {"PTOPED", 10, "Ponto de~pedido", false},
    {"QTDMIN", 10, "Qtdade~mínima", false},
    {"QTDMAX", 10, "Estoque~Gôndola", false},
    {"QTDREP", 10, "Quantidade~Reposição", false},
    {"DESMUL", 16, "Estoque", true},
    {"LOCAL1", 14, "Localização 1", false},
    {"LOCAL2", 14, "Localização 2", false},
    {"LOCAL3", 14, "Localização 3", false},
    {"MOVEST", 10, "Movimenta~Estoque", false},
    {"FAZCMP", 14, "Permite Fazer~Compra na Filial", false},
    {"FLGATI", 10, "Ativo na Filial?", false},
};
const Coluna kColunasCusto[] = {
    {"CODFIL", 6, "Filial", true},         {"CODCLI", 8, "Código", true},
    {"NOMCLI", 30, "Fornecedor", true},    {"DESMUL", 16, "Estoque", true},
    {"DATMOV", 12, "Data", true},          {"CUSFRE", 12, "Custo de~Frete", true},
    {"PRECOM", 12, "Preço de~Compra", true}, {"CUSREP", 12, "Custo de~Reposição", true},
};

// N is deduced from the array, so a column can be added to a table above without a count to keep
// in step.
template <size_t N>
QStringList Colunas(const Coluna (&colunas)[N])
{
    QStringList lista;
    for (const Coluna &c : colunas) {
        GridColumn coluna;
        coluna.fieldName = QString::fromLatin1(c.campo);
        coluna.width = c.largura;
        coluna.title = QString::fromUtf8(c.titulo);
        coluna.readOnly = c.somenteLeitura;
        lista << coluna.ToText();
    }
    return lista;
}

Field &F(Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)); }
QString Texto(Query &q, const char *campo) { return F(q, campo).AsString(); }
// A value of blanks alone counts as empty, as a null does. Callers use it to skip a grade item
// whose colour or size is not filled in yet, since such an item has no complete price or stock
// key.
bool Vazio(Query &q, const char *campo) { return F(q, campo).IsNull() || Texto(q, campo).trimmed().isEmpty(); }
// The test is for exactly "A": a row whose TABATV is null or holds another value is passed over by
// the replications and by the REPLIC marks.
bool TabelaAtiva(Query &preco) { return Texto(preco, "TABATV") == u"A"_s; }

// Posts a pending edit and does nothing otherwise, so it can be called before a walk or a filter
// change without asking for the state first.
void Posta(Query &q)
{
    if (q.Editing())
        q.Post();
}

// Writes a field of the current row, the row put in edit state and posted.
void Grava(Query &q, const QString &campo, const QVariant &valor)
{
    q.Edit();
    q.FieldByName(campo).SetValue(valor);
    q.Post();
}

// Anything but "T" becomes "T", so a null or empty mark comes out marked: "T" gives "F", "F" gives
// "T", and an empty value gives "T".
QString Inverte(const QString &valor) { return valor == u"T"_s ? u"F"_s : u"T"_s; }

} // namespace

// ---------------------------------------------------------------- the tabs' widgets

void TfrmProduto::criaPrecos()
{
    // prices
    DBGrid *g = ui->gdPreco;
    g->SetSelected(Colunas(kColunasPreco));
    g->SetTitleLines(2);
    g->SetCheckBoxColumn(u"REPLIC"_s);
    g->SetCheckBoxColumn(u"FLGEST"_s);
    // the currency's editor, filled with the currency list when the screen is shown; the
    // grid's currency cells offer its items
    auto *cbCODMOE = new DBComboBox(ui->tsTabelaPreco);
    cbCODMOE->setObjectName(u"cbCODMOE"_s);
    cbCODMOE->setVisible(false);
    cbCODMOE->SetDataField(dm_->Preco, u"CODMOE"_s);
    // Copies the combo's present items into the grid's currency column. It runs once now and again
    // each time the combo's model gains or loses rows or is reset, because the list is filled
    // after this method has run and the grid holds a copy, not the combo itself.
    const auto moedas = [g, cbCODMOE] {
        QList<QPair<QString, QVariant>> itens;
        for (int i = 0; i < cbCODMOE->count(); ++i)
            itens.append({cbCODMOE->itemText(i), cbCODMOE->itemData(i)});
        g->SetComboColumn(u"CODMOE"_s, itens);
    };
    moedas();
    QAbstractItemModel *modelo = cbCODMOE->model();
    connect(modelo, &QAbstractItemModel::rowsInserted, g, moedas);
    connect(modelo, &QAbstractItemModel::rowsRemoved, g, moedas);
    connect(modelo, &QAbstractItemModel::modelReset, g, moedas);

    // the price entry: up to 7 integer digits and 4 decimals, no more decimals than the cell
    // shows (the store's price decimals)
    connect(dm_->Preco, &Query::opened, this, [this] {
        // This runs at each opening of Preco, so also when CriaPrecosFaltantes closes and reopens
        // it. A dataset without the column is left with no limits.
        if (Field *f = dm_->Preco->FindField(u"PRECOV"_s)) {
            f->SetMaxValue(9999999.9999);
            f->SetMinValue(-9999999.9999);
            f->SetDecimalsAsShown(true);
        }
    });

    // Wraps the work of a slot so that an exception ends in a message. Qt does not support
    // exceptions that leave a slot and pass through its signal delivery, so a new connection here
    // that can fail should go through it as well.
    const auto mostrando = [](const std::function<void()> &acao) {
        try {
            acao();
        } catch (...) {
            MostraFalha(std::current_exception());
        }
    };
    auto *barra = new QToolBar(ui->tsTabelaPreco);
    barra->setObjectName(u"tbPrecos"_s);
    const auto botao = [barra](const char *nome, const QString &texto, const QString &dica) {
        auto *b = new QToolButton(barra);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        barra->addWidget(b);
        return b;
    };
    // A mark command: its button, its menu and the texts of both. modo is handed to MarcaPrecos,
    // where 'I' inverts each row's value and any other character is itself the value written, here
    // 'T' or 'F'.
    struct Marca {
        const char *botao, *menu, *texto, *dica, *prefixo, *acao;
        QChar modo;
    };
    const Marca marcas[] = {
        {"btInvAtiva", "pmInverterPreco", "Inverter", "Inverter seleção", "Inv", "Inverter coluna '%1'", u'I'},
        {"btMarcaAtiva", "pmMarcarPrecos", "Marcar", "Marcar todos", "Mar", "Marcar todos na coluna '%1'", u'T'},
        {"btDesmarcaAtiva", "pmDesmarcarPreco", "Desmarcar", "Desmarcar todos", "Des",
         "Desmarcar todos na coluna '%1'", u'F'},
    };
    // The title goes into the action's text and also into its object name, the second string is
    // the column written.
    const std::pair<const char *, const char *> colunasMarca[] = {{"Ativa", "FLGEST"}, {"Replicar", "REPLIC"}};
    // Three marks, two scopes and two columns give twelve actions. Their object names join prefix,
    // title and scope, for example "InvAtivaItem" or "MarReplicarTodos", so the name tells which
    // column and which rows an action touches.
    for (const Marca &m : marcas) {
        QToolButton *b = botao(m.botao, QString::fromUtf8(m.texto), QString::fromUtf8(m.dica));
        auto *menu = new QMenu(b);
        menu->setObjectName(QString::fromLatin1(m.menu));
        for (const auto &escopo : {std::pair{u"Neste item de grade"_s, false},
                                   std::pair{u"Todos os itens de grade"_s, true}}) {
            QMenu *sub = menu->addMenu(escopo.first);
            const bool todos = escopo.second;
            for (const auto &[titulo, campo] : colunasMarca) {
                QAction *a = sub->addAction(QString::fromUtf8(m.acao).arg(QString::fromLatin1(titulo)));
                a->setObjectName(QString::fromLatin1(m.prefixo) + QString::fromLatin1(titulo)
                                 + (todos ? u"Todos"_s : u"Item"_s));
                // The action is triggered long after the loop has ended, so the connection
                // captures copies of the column, the mode and the scope, not references to loop
                // variables.
                const QString nomeCampo = QString::fromLatin1(campo);
                const QChar modo = m.modo;
                connect(a, &QAction::triggered, this, [this, mostrando, nomeCampo, modo, todos] {
                    mostrando([&] { MarcaPrecos(nomeCampo, modo, todos); });
                });
            }
        }
        b->setMenu(menu);
        // The arrow opens the menu, while a click on the button itself runs the mark at once on
        // FLGEST for the current grade item alone.
        b->setPopupMode(QToolButton::MenuButtonPopup);
        const QChar modo = m.modo;
        connect(b, &QToolButton::clicked, this,
                [this, mostrando, modo] { mostrando([&] { MarcaPrecos(u"FLGEST"_s, modo, false); }); });
    }
    barra->addSeparator();
    // The object names given here and to the first two actions below are looked up by
    // pmReplicar_gradePopup through findChild, which then uses the result without a null test.
    // Renaming one means renaming it there.
    QToolButton *replicar =
        botao("tbReplicarvalor", u"Replicar valores"_s, u"Replicar Valores para todos os itens de grade"_s);
    auto *pm = new QMenu(replicar);
    pm->setObjectName(u"pmReplicar_grade"_s);
    QAction *todos = pm->addAction(u"Replicar selecionado para todos"_s);
    todos->setObjectName(u"ReplicaremTodos"_s);
    QAction *marcados = pm->addAction(u"Replicar selecionado para marcados"_s);
    marcados->setObjectName(u"Replicarparamarcados"_s);
    QAction *valores = pm->addAction(u"Replicar coluna \"Valor\" para todos"_s);
    valores->setObjectName(u"Replicarvalores1"_s);
    connect(todos, &QAction::triggered, this, [this, mostrando] { mostrando([this] { ReplicaremTodosClick(); }); });
    connect(marcados, &QAction::triggered, this,
            [this, mostrando] { mostrando([this] { ReplicarparamarcadosClick(); }); });
    connect(valores, &QAction::triggered, this, [this, mostrando] { mostrando([this] { Replicarvalores1Click(); }); });
    connect(pm, &QMenu::aboutToShow, this, [this, mostrando] { mostrando([this] { pmReplicar_gradePopup(); }); });
    replicar->setMenu(pm);
    // InstantPopup makes the whole button open the menu, so it has no click of its own. It starts
    // disabled and is enabled by pmReplicar_gradePopup once the selected cell is in a column
    // listed in kReplicaveis.
    replicar->setPopupMode(QToolButton::InstantPopup);
    replicar->setEnabled(false);
    connect(botao("btReplicaTodos", u"Replicar todos"_s, u"Replicar valor para todos os itens"_s), &QToolButton::clicked,
            this, [this, mostrando] { mostrando([this] { btReplicaTodosClick(); }); });
    connect(botao("btReplicaMarcados", u"Replicar seguintes"_s, u"Replicar o valor apenas para os itens seguintes"_s),
            &QToolButton::clicked, this, [this, mostrando] { mostrando([this] { btReplicaMarcadosClick(); }); });
    // The bar takes the grid's place in the tab's layout and pushes the grid down by one. If the
    // tab's layout is not a box layout, the cast gives null and the bar is not placed in it.
    if (auto *layout = qobject_cast<QBoxLayout *>(ui->tsTabelaPreco->layout()))
        layout->insertWidget(layout->indexOf(g), barra);

    // the grid's events: the row's rule, the mark's mirror, the replicable column, the markup
    Query *preco = dm_->Preco;
    // Walks over Preco move through many rows with the controls disabled, and the rule is skipped
    // for each of those moves. The controlsEnabled signal then runs it for the row the walk ended
    // on, so without that connection the grid could keep the read-only state of an earlier row.
    const auto regraLinha = [this, preco, mostrando] {
        if (preco->Active() && !preco->ControlsDisabled())
            mostrando([this] { gdPrecoRowChanged(); });
    };
    connect(preco, &Query::scrolled, this, regraLinha);
    connect(preco, &Query::rowsChanged, this, regraLinha);
    connect(preco, &Query::controlsEnabled, this, regraLinha);
    // REPLIC is written and posted here, then gdPrecoFieldChanged copies it to the same price
    // table's rows of the other items. The order matters, since that method reads the new value
    // from the current row. Other columns return false and are not touched here.
    g->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        if (campo.compare(u"REPLIC"_s, Qt::CaseInsensitive) != 0)
            return false;
        Grava(*dm_->Preco, u"REPLIC"_s, valor);
        gdPrecoFieldChanged(u"REPLIC"_s);
        return true;
    };
    // The selection model is the one the grid has now. Qt gives a view a new one when its model is
    // replaced, which would drop this connection, so the grid's model has to be set before this
    // point.
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, mostrando] { mostrando([this] { pmReplicar_gradePopup(); }); });
    // The markup check waits for the cell editor to close and runs only when the selected column
    // is MARKUP, because it walks over all the rows the grid lists.
    connect(g->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this, g, mostrando] {
        const Field *f = g->SelectedField();
        if (f && f->FieldName().compare(u"MARKUP"_s, Qt::CaseInsensitive) == 0)
            mostrando([this] { DBMarkupExit(); });
    });
    DBGrid *grade = ui->gdGrade;
    connect(grade->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this, grade, mostrando] {
        const Field *f = grade->SelectedField();
        if (f && f->FieldName().compare(u"MARKUP"_s, Qt::CaseInsensitive) == 0)
            mostrando([this] { DBMarkup2Exit(); });
    });

    // stock: the sub-stock filter and the grid
    auto *cbMultiploEstoque = new QComboBox(ui->tsEstoque);
    // filtroEstoque finds the combo by this object name and leaves the sub-stock out of the filter
    // when it is not found.
    cbMultiploEstoque->setObjectName(u"cbMultiploEstoque"_s);
    if (auto *layout = qobject_cast<QBoxLayout *>(ui->tsEstoque->layout())) {
        auto *linha = new QHBoxLayout;
        // The check box already sits in the tab's layout, so it is taken out first and then placed
        // beside the new combo in a row at the top of the tab.
        layout->removeWidget(ui->cbMultiploEstoqueFiltra);
        linha->addWidget(cbMultiploEstoque);
        linha->addWidget(ui->cbMultiploEstoqueFiltra);
        linha->addStretch();
        layout->insertLayout(0, linha);
    }
    // activated and the check box's clicked come from the user's own action, not from changes made
    // in code, so filling the combo or setting the check box in code does not filter the stock
    // rows again.
    connect(cbMultiploEstoque, &QComboBox::activated, this,
            [this, mostrando] { mostrando([this] { cbMultiploEstoqueFiltraClick(); }); });
    connect(ui->cbMultiploEstoqueFiltra, &QCheckBox::clicked, this,
            [this, mostrando] { mostrando([this] { cbMultiploEstoqueFiltraClick(); }); });
    ui->gdestoque->SetSelected(Colunas(kColunasEstoque));
    ui->gdestoque->SetTitleLines(2);
    for (const QString &c : {u"MOVEST"_s, u"FAZCMP"_s, u"FLGATI"_s})
        ui->gdestoque->SetCheckBoxColumn(c);

    // cost history, for reading only
    ui->GridVarCusto->SetSelected(Colunas(kColunasCusto));
    ui->GridVarCusto->SetTitleLines(2);
    ui->GridVarCusto->SetReadOnly(true);
}

void TfrmProduto::voltaCelulaPreco(int coluna)
{
    // Puts the grid's cell back in the given column, on the line Preco now stands on. Callers take
    // the column before a walk and call this once the controls are enabled and the row is
    // restored. A column of -1, meaning no cell was selected, or an empty dataset leaves the grid
    // as it is.
    DBGrid *g = ui->gdPreco;
    Query &preco = *dm_->Preco;
    if (coluna < 0 || !preco.Active() || preco.IsEmpty())
        return;
    g->setCurrentIndex(g->model()->index(g->CurrentLine(), coluna));
    g->viewport()->update();
}

bool TfrmProduto::permitePrecos()
{
    // The refusal message is shown here, so a caller has only to return when the answer is false.
    // The commands that change prices in bulk ask before they write anything.
    if (TemPermissao(kPermissaoPrecos))
        return true;
    ExibeMensagem(kSemPermissaoPrecos, kAvisoPermissao, TipoMensagem::Aviso);
    return false;
}

// ---------------------------------------------------------------- price rows

void TfrmProduto::CriaPrecosFaltantes()
{
    // Writes the stored items' missing price rows in the database, then rebuilds chavesPreco_ with
    // the keys of the stored rows and of those held in Preco. CompletaPrecosItemGrade decides from
    // that set what to append, so this runs before it; with an outdated set it could append a row
    // that already exists.
    TdmProduto &d = *dm_;
    Query &p = *d.Produto;
    if (!p.Active() || p.IsEmpty())
        return;
    const QVariant filmat = F(p, "FILMAT").Value(), codmat = F(p, "CODMAT").Value();
    Connection &db = SharedDatabase();
    // the save's unit is open: its rows go with it, and Preco keeps what it holds
    const bool naGravacao = db.InTransaction();
    bool inseriu = false;
    QString guardadas;
    {
        // The unit ends with this block, so the inserted rows are committed, or handed to the
        // save's own transaction, before the price tables and keys are read again. naGravacao is
        // taken earlier because the question is whether a transaction was already open before this
        // one.
        UnitOfWork unidade(db);
        Query conta(&db);
        conta.SQL().SetText(kContaFaltantes);
        conta.ParamByName(u"FILMAT"_s).SetValue(filmat);
        conta.ParamByName(u"CODMAT"_s).SetValue(codmat);
        conta.Open();
        // Count and highest number as one text, for example "12/340" for twelve rows of which the
        // last has SEQUEN 340. It is read before the insert and so no longer holds once rows are
        // added, which is why the comparison further down also requires that nothing was inserted.
        guardadas = conta.Fields(1).AsString();
        if (conta.Fields(0).AsInteger() > 0) {
            Query insere(&db);
            insere.SQL().SetText(kInsereFaltantes);
            insere.ParamByName(u"FILMAT"_s).SetValue(filmat);
            insere.ParamByName(u"CODMAT"_s).SetValue(codmat);
            insere.ExecSQL();
            // The count can be above zero and still no row be inserted, when another station wrote
            // the same rows in between and the conflict clause passed over them. The number of
            // rows affected decides, not the count.
            inseriu = insere.RowsAffected() > 0;
        }
        unidade.Commit();
    }
    // the price tables as they are now (a table another station added gets its rows)
    d.TabelaPreco->Close();
    d.TabelaPreco->Open();

    Query &preco = *d.Preco;
    // reopened only while it holds nothing to write; otherwise the stored rows it does not show
    // (written now or by another station since the load) show at the next load, their keys
    // taken here so that no cached row repeats them
    const bool reabre = preco.Active() && inseriu && !naGravacao && !preco.UpdatesPending() && !preco.Editing();
    std::set<ChavePreco> chaves;
    // When Preco is about to be reopened, its own rows will include the stored ones and the walk
    // at the end collects their keys. Otherwise they come from the database, also when Preco is
    // closed.
    if (!reabre) {
        // the stored rows' keys are read again only when some row was written since they were
        // read, here or by another station
        const bool iguais = !inseriu && chavesGuardadas_.lido && chavesGuardadas_.lido->produto == QVariantList{filmat, codmat}
                            && chavesGuardadas_.lido->guardadas == guardadas;
        if (!iguais) {
            // Cleared first, and lido is set only after the last row has been read. If the reading
            // fails half way, lido stays empty and the next call reads the keys again instead of
            // relying on a partial set.
            chavesGuardadas_ = {};
            Query lidas(&db);
            lidas.SQL().SetText(kChavesGuardadas);
            lidas.ParamByName(u"FILMAT"_s).SetValue(filmat);
            lidas.ParamByName(u"CODMAT"_s).SetValue(codmat);
            lidas.Open();
            // Starting at zero matches the COALESCE in kContaFaltantes: a product with no price
            // rows gives "0/0" on both sides. The text kept in lido has to be built exactly as the
            // query builds it, or the keys would be read again at each call.
            qint64 maior = 0;
            for (lidas.First(); !lidas.Eof(); lidas.Next()) {
                chavesGuardadas_.chaves.insert({lidas.Fields(0).AsString(), lidas.Fields(1).AsLargeInt(),
                                                lidas.Fields(2).AsString(), lidas.Fields(3).AsString(),
                                                lidas.Fields(4).AsLargeInt(), lidas.Fields(5).AsLargeInt()});
                maior = std::max(maior, lidas.Fields(6).AsLargeInt());
            }
            // Count and highest number are taken from the rows just read, not from the earlier
            // query, so the text describes exactly the keys kept with it, even if another station
            // wrote a row between the two reads.
            chavesGuardadas_.lido = {{filmat, codmat},
                                     QString::number(lidas.RecordCount()) + u'/' + QString::number(maior)};
        }
        // A copy, because the keys of rows that exist only in the cache are added to it below.
        // chavesGuardadas_ has to keep the stored rows' keys alone to be reusable at the next
        // call.
        chaves = chavesGuardadas_.chaves;
    }
    if (!preco.Active()) {
        chavesPreco_ = std::move(chaves);
        return;
    }
    preco.DisableControls();
    std::exception_ptr falha;
    {
        const int linha = preco.RecNo();
        const bool filtrado = preco.Filtered();
        const auto volta = Limpeza(falha, [this, &preco, linha, filtrado] {
            preco.SetFiltered(filtrado);
            Bloqueia(true, 4);
            if (linha > 0 && preco.RecordCount() > 0)
                preco.SetRecNo(std::min(linha, preco.RecordCount()));
            preco.EnableControls();
        });
        if (reabre) {
            preco.Close();
            preco.Open();
        }
        Bloqueia(false, 4);
        if (preco.Editing())
            preco.Post();
        // The set has to cover the whole product, and the filter normally leaves only the current
        // item's rows in view.
        preco.SetFiltered(false);
        const int filpre = F(preco, "FILPRE").Index(), codpre = F(preco, "CODPRE").Index(),
                  filmatP = F(preco, "FILMAT").Index(), codmatP = F(preco, "CODMAT").Index(),
                  codcor = F(preco, "CODCOR").Index(), codtam = F(preco, "CODTAM").Index();
        // Rows are read by number, counted from 0, and fields by index, so the walk does not move
        // the current row. Keys that are already in the set from the stored rows are simply not
        // added twice.
        const auto texto = [&preco](int linha, int campo) { return preco.ValueAt(linha, campo).toString(); };
        for (int i = 0; i < preco.RecordCount(); ++i)
            chaves.insert({texto(i, filpre), preco.ValueAt(i, codpre).toLongLong(), texto(i, filmatP),
                           texto(i, codmatP), preco.ValueAt(i, codcor).toLongLong(), preco.ValueAt(i, codtam).toLongLong()});
        chavesPreco_ = std::move(chaves);
    }
    if (falha)
        std::rethrow_exception(falha);
}

void TfrmProduto::CompletaPrecosItemGrade()
{
    // Appends to the cached prices one row for each price table in which the grade's current item
    // has no key in chavesPreco_. It writes nothing to the database. An item without colour or
    // size is passed over until both are filled in.
    TdmProduto &d = *dm_;
    Query &g = *d.Grade;
    Query &preco = *d.Preco;
    if (!g.Active() || g.IsEmpty() || Vazio(g, "CODCOR") || Vazio(g, "CODTAM") || !preco.Active())
        return;
    Query &tabelas = *d.TabelaPreco;
    if (!tabelas.Active())
        tabelas.Open();
    // Texts are taken as the grade holds them, untrimmed, because they are compared as they stand
    // with the keys gathered by CriaPrecosFaltantes: the same code with other padding would count
    // as a missing row.
    const QString filmat = Texto(g, "FILMAT"), codmat = Texto(g, "CODMAT"), refpro = Texto(g, "REFPRO");
    const qint64 codcor = F(g, "CODCOR").AsLargeInt(), codtam = F(g, "CODTAM").AsLargeInt();
    Posta(preco);
    preco.DisableControls();
    std::exception_ptr falha;
    {
        const auto volta = Limpeza(falha, [this, &preco] {
            Bloqueia(true, 4);
            preco.EnableControls();
        });
        Bloqueia(false, 4);
        // The server's time is asked for at the first missing row, so a complete item costs no
        // query and the rows appended in one call share the same time.
        QDateTime agora;
        for (tabelas.First(); !tabelas.Eof(); tabelas.Next()) {
            const ChavePreco chave{Texto(tabelas, "CODFIL"), F(tabelas, "CODPRE").AsLargeInt(), filmat, codmat, codcor,
                                   codtam};
            if (chavesPreco_.count(chave))
                continue;
            if (!agora.isValid())
                agora = DataHoraServidor();
            // CODMOE, FLGEST and DESIDE start with the same values that kInsereFaltantes gives a
            // stored item's row, and the price and the other percentages stay unset as there. A
            // changed default has to be changed in both places. DESPRE, TABATV, REFPRO and REPLIC
            // are not part of that insert and are filled here for the cached row alone.
            preco.Append();
            F(preco, "FILPRE").SetValue(F(tabelas, "CODFIL").Value());
            F(preco, "CODPRE").SetValue(F(tabelas, "CODPRE").Value());
            F(preco, "DESPRE").SetValue(F(tabelas, "DESPRE").Value());
            F(preco, "FILMAT").SetValue(filmat);
            F(preco, "CODMAT").SetValue(codmat);
            F(preco, "CODCOR").SetValue(codcor);
            F(preco, "CODTAM").SetValue(codtam);
            F(preco, "FLGEST").SetValue(u"T"_s);
            F(preco, "ULTREA").SetValue(agora);
            F(preco, "CODMOE").SetValue(u"0"_s);
            F(preco, "TABATV").SetValue(F(tabelas, "TABATV").Value());
            F(preco, "DESIDE").SetValue(0);
            F(preco, "REPLIC").SetValue(u"T"_s);
            F(preco, "REFPRO").SetValue(refpro);
            preco.Post();
            // Recorded after the Post, so a row whose Post fails is tried again at the next call,
            // while a posted one is not appended a second time.
            chavesPreco_.insert(chave);
        }
    }
    if (falha)
        std::rethrow_exception(falha);
    // the current row's own rule decides whether the grid may be edited
    gdPrecoRowChanged();
}

void TfrmProduto::ApagaPrecosItemGrade(const QString &filmat, const QString &sequen)
{
    // the item's four key columns read from its grade row, still stored at this point
    Query q(&SharedDatabase());
    // The delete depends on the item's row in TT_GRA: once that row is gone, the EXISTS finds
    // nothing and the price rows stay. It therefore has to run before the grade row is deleted.
    q.SQL().SetText(uR"(DELETE FROM TT_PRE PRE
 WHERE EXISTS (SELECT 1 FROM TT_GRA GRA
                WHERE GRA.FILMAT = CAST(:FILMAT AS CHAR(3)) AND GRA.SEQUEN = CAST(:SEQUEN AS INTEGER)
                  AND PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT
                  AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM))"_s);
    q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    q.ParamByName(u"SEQUEN"_s).SetAsString(sequen.trimmed());
    q.ExecSQL();
}

// ---------------------------------------------------------------- the price grid

void TfrmProduto::gdPrecoRowChanged()
{
    // Makes the price grid read-only when the current row's table has TABATV "D" or the grade item
    // has GRAATI "F". A row whose TABATV is still null, such as one just being appended, leaves
    // the grid's state as it was.
    Query &preco = *dm_->Preco;
    if (!preco.Active() || preco.IsEmpty() || F(preco, "TABATV").IsNull())
        return;
    Query &g = *dm_->Grade;
    const bool itemInativo = g.Active() && !g.IsEmpty() && Texto(g, "GRAATI") == u"F"_s;
    const bool editavel = Texto(preco, "TABATV") != u"D"_s && !itemInativo;
    // ReadOnly and editavel are opposites, so equal values mean the grid is in the wrong state.
    // With editavel true and the grid read-only, it is switched to editable; when they differ
    // there is nothing to set.
    if (ui->gdPreco->ReadOnly() == editavel)
        ui->gdPreco->SetReadOnly(!editavel);
    ui->gdPreco->viewport()->update();
}

void TfrmProduto::gdPrecoFieldChanged(const QString &campo)
{
    // Copies the current row's REPLIC to the rows of the same price table in all grade items, so
    // the mark belongs to the table and not to one item. A change in another column, or a row
    // without table or mark, does nothing.
    Query &preco = *dm_->Preco;
    if (campo.compare(u"REPLIC"_s, Qt::CaseInsensitive) != 0 || Vazio(preco, "FILPRE") || F(preco, "CODPRE").IsNull()
        || Vazio(preco, "REPLIC"))
        return;
    // Table and mark are copied before the walk, which moves the current row they are read from.
    const QString filpre = Texto(preco, "FILPRE"), replic = Texto(preco, "REPLIC");
    const qint64 codpre = F(preco, "CODPRE").AsLargeInt();
    preco.DisableControls();
    const int linha = preco.RecNo();
    const bool filtrado = preco.Filtered();
    const auto volta = qScopeGuard([&] {
        preco.SetFiltered(filtrado);
        if (linha > 0 && preco.RecordCount() > 0)
            preco.SetRecNo(std::min(linha, preco.RecordCount()));
        preco.EnableControls();
    });
    // With the filter on, just the current item's rows would be reached. Rows that already hold
    // the mark are not written, so they do not become pending changes.
    preco.SetFiltered(false);
    for (preco.First(); !preco.Eof(); preco.Next())
        if (TabelaAtiva(preco) && Texto(preco, "FILPRE") == filpre && F(preco, "CODPRE").AsLargeInt() == codpre
            && Texto(preco, "REPLIC") != replic)
            Grava(preco, u"REPLIC"_s, replic);
}

void TfrmProduto::MarcaPrecos(const QString &campo, QChar modo, bool todos)
{
    if (!permitePrecos())
        return;
    Query &preco = *dm_->Preco;
    if (!preco.Active())
        return;
    Posta(preco);
    const int coluna = ui->gdPreco->currentIndex().column();
    // Declared before the guards that enable the controls and therefore run after them, as C++
    // destroys locals in reverse order. The cell is put back when the grid follows the dataset
    // again.
    const auto celula = qScopeGuard([this, coluna] { voltaCelulaPreco(coluna); });
    const bool replicar = campo.compare(u"REPLIC"_s, Qt::CaseInsensitive) == 0;
    const auto aplica = [&] {
        for (preco.First(); !preco.Eof(); preco.Next()) {
            // REPLIC is meant for tables that can take a replicated value, so rows of tables that
            // are not active are skipped. FLGEST is written on them too.
            if (replicar && !TabelaAtiva(preco))
                continue;
            const QString valor = modo == u'I' ? Inverte(preco.FieldByName(campo).AsString()) : QString(modo);
            Grava(preco, campo, valor);
        }
        preco.First();
    };
    if (!todos) {
        preco.DisableControls();
        const auto fim = qScopeGuard([&preco] { preco.EnableControls(); });
        aplica();
        return;
    }
    // The missing rows are added first, so that the marks also reach items whose price tab was not
    // shown yet. The filter state is read after that, since completing the items works on the same
    // dataset.
    completaTodosItens();
    preco.DisableControls();
    const bool filtrado = preco.Filtered();
    const auto fim = qScopeGuard([&preco, filtrado] {
        preco.SetFiltered(filtrado);
        preco.First();
        preco.EnableControls();
    });
    preco.SetFiltered(false);
    aplica();
}

void TfrmProduto::completaTodosItens()
{
    // Completes the price rows of all grade items. CriaPrecosFaltantes runs once and rebuilds the
    // key set, then each grade row in turn becomes the current one, which is the row
    // CompletaPrecosItemGrade works on. The guard returns the grade to the line it was on, also
    // when a step throws.
    Query &g = *dm_->Grade;
    Query &preco = *dm_->Preco;
    preco.DisableControls();
    g.DisableControls();
    const int linha = g.RecNo();
    const auto fim = qScopeGuard([&] {
        if (linha > 0 && g.RecordCount() > 0)
            g.SetRecNo(std::min(linha, g.RecordCount()));
        g.EnableControls();
        preco.EnableControls();
    });
    CriaPrecosFaltantes();
    for (g.First(); !g.Eof(); g.Next())
        CompletaPrecosItemGrade();
}

void TfrmProduto::pmReplicar_gradePopup()
{
    const Field *f = ui->gdPreco->SelectedField();
    auto *botao = findChild<QToolButton *>(u"tbReplicarvalor"_s);
    if (!f || !kReplicaveis.contains(f->FieldName(), Qt::CaseInsensitive)) {
        botao->setEnabled(false);
        return;
    }
    const int coluna = ui->gdPreco->ColumnIndex(f->FieldName());
    QString titulo = coluna >= 0 ? ui->gdPreco->Columns().at(coluna).title : f->FieldName();
    titulo.replace(u'~', u' ');
    findChild<QAction *>(u"ReplicaremTodos"_s)->setText(u"Replicar '"_s + titulo + u"' selecionado para todos"_s);
    findChild<QAction *>(u"Replicarparamarcados"_s)
        ->setText(u"Replicar '"_s + titulo + u"' selecionado para marcados"_s);
    botao->setEnabled(true);
}

bool TfrmProduto::valorDaCelula(QString &campo, QVariant &valor)
{
    // Focus is taken away and the row posted before the value is read, so the value copied is the
    // one stored in the row and not the one from before the pending edit. It returns false with no
    // cell selected, or after a message when the type is not in the list below.
    tiraFoco();
    Query &preco = *dm_->Preco;
    Posta(preco);
    const Field *f = ui->gdPreco->SelectedField();
    if (!f)
        return false;
    switch (f->DataType()) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
    case FieldType::Boolean:
    case FieldType::Float:
    case FieldType::BCD:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        campo = f->FieldName();
        valor = f->Value();
        return true;
    default:
        ShowMessageBox(kTipoNaoReplicavel, QString(), mb::OK);
        return false;
    }
}

void TfrmProduto::btReplicaTodosClick()
{
    // Copies the selected PRECOV to the active tables' rows in view. The filter is left on, unlike
    // in replicaColuna, so rows of other grade items are not reached. Another column is refused
    // before the permission is asked for.
    const Field *f = ui->gdPreco->SelectedField();
    if (!f || f->FieldName().compare(u"PRECOV"_s, Qt::CaseInsensitive) != 0) {
        ExibeMensagem(kNaoReplicavel, u"Atenção"_s, TipoMensagem::Informacao);
        ui->gdPreco->setFocus();
        return;
    }
    if (!permitePrecos())
        return;
    QString campo;
    QVariant valor;
    if (!valorDaCelula(campo, valor))
        return;
    const int coluna = ui->gdPreco->ColumnIndex(campo);
    Query &preco = *dm_->Preco;
    preco.DisableControls();
    const int linha = preco.RecNo();
    {
        // The guard has a block of its own so that the row is restored and the controls are
        // enabled before voltaCelulaPreco asks the grid for its current line.
        const auto fim = qScopeGuard([&] {
            if (linha > 0 && preco.RecordCount() > 0)
                preco.SetRecNo(std::min(linha, preco.RecordCount()));
            preco.EnableControls();
        });
        for (preco.First(); !preco.Eof(); preco.Next())
            if (TabelaAtiva(preco))
                Grava(preco, campo, valor);
    }
    voltaCelulaPreco(coluna);
    ui->gdPreco->setFocus();
}

void TfrmProduto::btReplicaMarcadosClick() { btReplicaTodosClick(); }

void TfrmProduto::replicaColuna(bool soMarcados)
{
    // Copies the selected cell to the same column in the rows of all grade items, leaving out
    // tables that are not active. With soMarcados, a row must also have REPLIC "T".
    if (!permitePrecos())
        return;
    QString campo;
    QVariant valor;
    // campo and valor are copies taken before the walk, which moves away from the selected row. A
    // column outside kReplicaveis ends the command without a message; REPLIC is not in that list,
    // so the walk cannot alter the marks it tests.
    if (!valorDaCelula(campo, valor) || !kReplicaveis.contains(campo, Qt::CaseInsensitive))
        return;
    const int coluna = ui->gdPreco->ColumnIndex(campo);
    Query &preco = *dm_->Preco;
    preco.DisableControls();
    const int linha = preco.RecNo();
    const bool filtrado = preco.Filtered();
    {
        const auto fim = qScopeGuard([&] {
            preco.SetFiltered(filtrado);
            if (linha > 0 && preco.RecordCount() > 0)
                preco.SetRecNo(std::min(linha, preco.RecordCount()));
            preco.EnableControls();
        });
        preco.SetFiltered(false);
        for (preco.First(); !preco.Eof(); preco.Next())
            if (TabelaAtiva(preco) && (!soMarcados || Texto(preco, "REPLIC") == u"T"_s))
                Grava(preco, campo, valor);
    }
    voltaCelulaPreco(coluna);
    ui->gdPreco->setFocus();
}

void TfrmProduto::ReplicaremTodosClick() { replicaColuna(false); }

void TfrmProduto::ReplicarparamarcadosClick() { replicaColuna(true); }

void TfrmProduto::Replicarvalores1Click()
{
    // Gives each grade item the current item's prices, table by table. If the current item sells
    // at 10 in table A and 12 in table B, the others get 10 in A and 12 in B, whereas
    // replicaColuna would write one value in both.
    tiraFoco();
    if (!permitePrecos())
        return;
    Query &preco = *dm_->Preco;
    Query &g = *dm_->Grade;
    if (!preco.Active() || !g.Active() || g.IsEmpty())
        return;
    Posta(preco);
    const int coluna = ui->gdPreco->currentIndex().column();
    // the current item's prices of the active tables, by table
    std::map<std::pair<QString, qint64>, QVariant> lista;
    // Walked before the filter or the grade moves, while the rows in view are still the current
    // item's. After that the list is the only source of the prices.
    for (preco.First(); !preco.Eof(); preco.Next())
        if (TabelaAtiva(preco))
            lista[{Texto(preco, "FILPRE"), F(preco, "CODPRE").AsLargeInt()}] = F(preco, "PRECOV").Value();
    g.DisableControls();
    preco.DisableControls();
    {
        // The grade returns to its first item, and the price filter is set last because
        // filtraPrecosItem builds it from the grade's current row.
        const auto fim = qScopeGuard([&] {
            g.First();
            g.EnableControls();
            preco.EnableControls();
            filtraPrecosItem();
        });
        CriaPrecosFaltantes();
        // For each item the missing rows are appended first and the filter is then narrowed to it,
        // so that new rows get their price in the same pass. An item without colour or size is
        // passed over, as it has no price key.
        for (g.First(); !g.Eof(); g.Next()) {
            if (Vazio(g, "CODCOR") || Vazio(g, "CODTAM"))
                continue;
            CompletaPrecosItemGrade();
            filtraPrecosItem();
            // each of the item's rows to its last: a table the list lacks keeps its price
            for (preco.First(); !preco.Eof(); preco.Next()) {
                if (!TabelaAtiva(preco))
                    continue;
                const auto it = lista.find({Texto(preco, "FILPRE"), F(preco, "CODPRE").AsLargeInt()});
                // An equal price is not written again, so the row does not become a pending
                // change. A table whose price is null in the current item is still in the list,
                // and its null is copied over the other items' prices.
                if (it != lista.end() && F(preco, "PRECOV").Value() != it->second)
                    Grava(preco, u"PRECOV"_s, it->second);
            }
        }
    }
    voltaCelulaPreco(coluna);
    ui->gdPreco->setFocus();
}

void TfrmProduto::filtraPrecosItem()
{
    // Limits the cached prices to the grade's current item, with a filter such as "CODCOR = 3 AND
    // CODTAM = 12". With no complete item the filter text is empty.
    Query &g = *dm_->Grade;
    Query &preco = *dm_->Preco;
    const bool temItem = g.Active() && !g.IsEmpty() && !Vazio(g, "CODCOR") && !Vazio(g, "CODTAM");
    const QString filtro = temItem ? u"CODCOR = "_s + Texto(g, "CODCOR").trimmed() + u" AND CODTAM = "_s
                                         + Texto(g, "CODTAM").trimmed()
                                   : QString();
    // The text alone is compared, not whether the filter is on. Code that turns the filter off for
    // a walk therefore has to turn it on again itself, as the guards above do, because a call here
    // with the same item would change nothing.
    if (filtro != preco.Filter()) {
        preco.SetFiltered(false);
        preco.SetFilter(filtro);
        preco.SetFiltered(true);
    }
}

void TfrmProduto::DBMarkupExit()
{
    // Checks the markup of the rows in view, not just the one edited, and stops at the first
    // outside the range so that one message is shown. It reports and does not change the value.
    Query &preco = *dm_->Preco;
    if (!preco.Active())
        return;
    Posta(preco);
    preco.DisableControls();
    const int linha = preco.RecNo();
    const auto fim = qScopeGuard([&] {
        preco.First();
        if (linha > 0 && preco.RecordCount() > 0)
            preco.SetRecNo(std::min(linha, preco.RecordCount()));
        preco.EnableControls();
    });
    for (preco.First(); !preco.Eof(); preco.Next()) {
        const double markup = F(preco, "MARKUP").AsFloat();
        // Both ends are accepted: 0 and 99 pass, -1 and 99.5 do not.
        if (markup < 0 || markup > 99) {
            // The outer page is brought up before the inner one, so the price grid is in view when
            // the message appears.
            mostraPagina(ui->pcGeral, ui->tsgrade);
            mostraPagina(ui->pcGrade, ui->tsTabelaPreco);
            ExibeMensagem(kMarkupInvalido, u"Informação"_s, TipoMensagem::Aviso);
            break;
        }
    }
}

void TfrmProduto::DBMarkup2Exit()
{
    // The same check for the MARKUP column of the grade itself. The controls are disabled because
    // walking the grade changes its current item; the guard returns to the line the user was on
    // before they are enabled.
    Query &g = *dm_->Grade;
    if (!g.Active())
        return;
    Posta(g);
    const int linha = g.RecNo();
    g.DisableControls();
    const auto fim = qScopeGuard([&] {
        g.First();
        if (linha > 0 && g.RecordCount() > 0)
            g.SetRecNo(std::min(linha, g.RecordCount()));
        g.EnableControls();
    });
    for (g.First(); !g.Eof(); g.Next()) {
        const double markup = F(g, "MARKUP").AsFloat();
        if (markup < 0 || markup > 99) {
            mostraPagina(ui->pcGeral, ui->tsgrade);
            ExibeMensagem(kMarkupInvalido, u"Informação"_s, TipoMensagem::Aviso);
            break;
        }
    }
}

// ---------------------------------------------------------------- stock rows

QString TfrmProduto::filtroEstoque() const
{
    // Builds the stock filter from the grade's current item and, when the check box is on, the
    // chosen sub-stock: for example "CODCOR = 3 AND CODTAM = 12 AND CODMUL = '2'". Either part can
    // be missing, and with neither the result is empty.
    Query &g = *dm_->Grade;
    QStringList partes;
    if (g.Active() && !g.IsEmpty() && !Vazio(g, "CODCOR") && !Vazio(g, "CODTAM"))
        partes << u"CODCOR = "_s + QString::number(F(g, "CODCOR").AsLargeInt()) + u" AND CODTAM = "_s
                      + QString::number(F(g, "CODTAM").AsLargeInt());
    const auto *combo = findChild<QComboBox *>(u"cbMultiploEstoque"_s);
    if (ui->cbMultiploEstoqueFiltra->isChecked() && combo && combo->currentIndex() >= 0)
        partes << u"CODMUL = "_s + QuotedStr(combo->currentData().toString());
    return partes.join(u" AND "_s);
}

void TfrmProduto::aplicaFiltroEstoque()
{
    Query &s = *dm_->qr_Estoque;
    const QString filtro = filtroEstoque();
    // With no condition left the filter is turned off and its text cleared, so an old item's text
    // cannot come back when the filter is next turned on.
    if (filtro.isEmpty()) {
        s.SetFiltered(false);
        s.SetFilter(QString());
        return;
    }
    // The state is tested along with the text, so a filter that was turned off is applied again
    // even when its text is unchanged.
    if (filtro != s.Filter() || !s.Filtered()) {
        s.SetFiltered(false);
        s.SetFilter(filtro);
        s.SetFiltered(true);
    }
}

void TfrmProduto::PreparaEstoqueItemGrade()
{
    // Appends to the cached stock one row for each branch that has none for the grade's current
    // item, inactive branches included. Nothing is written to the database here. Without a
    // complete item, or with the stock dataset closed, it returns at once.
    TdmProduto &d = *dm_;
    Query &g = *d.Grade;
    Query &s = *d.qr_Estoque;
    if (!s.Active() || !g.Active() || g.IsEmpty() || Vazio(g, "CODCOR") || Vazio(g, "CODTAM"))
        return;
    Query filiais(&SharedDatabase());
    filiais.SQL().SetText(kFiliais);
    filiais.Open();
    // Applied before the state is saved below, so the clean-up returns to the filter of the
    // current item and not to that of the item shown before.
    aplicaFiltroEstoque();
    Posta(s);
    const QString filmat = Texto(*d.Produto, "FILMAT"), codmat = Texto(*d.Produto, "CODMAT");
    const qint64 codcor = F(g, "CODCOR").AsLargeInt(), codtam = F(g, "CODTAM").AsLargeInt();
    s.DisableControls();
    std::exception_ptr falha;
    {
        const bool filtrado = s.Filtered();
        const auto volta = Limpeza(falha, [this, &s, filtrado] {
            s.SetFiltered(filtrado);
            Bloqueia(true, 5);
            s.EnableControls();
            s.First();
        });
        Bloqueia(false, 5);
        // the branches that hold a row of the item in any sub-stock (the sub-stock filter aside)
        QSet<QString> comLinha;
        // With the sub-stock filter on, a branch whose row is in another sub-stock would seem to
        // have none: filtering by sub-stock 1, a branch with a row in sub-stock 2 alone would get
        // an extra row. The item is therefore compared by hand over the unfiltered rows.
        s.SetFiltered(false);
        for (s.First(); !s.Eof(); s.Next())
            if (F(s, "CODCOR").AsLargeInt() == codcor && F(s, "CODTAM").AsLargeInt() == codtam)
                comLinha.insert(Texto(s, "CODFIL"));
        for (filiais.First(); !filiais.Eof(); filiais.Next()) {
            if (comLinha.contains(Texto(filiais, "CODFIL")))
                continue;
            // The new row goes to sub-stock 0. It counts for its branch in later calls whatever
            // sub-stock is selected, so showing the tab again does not add another.
            s.Append();
            F(s, "CODFIL").SetValue(F(filiais, "CODFIL").Value());
            F(s, "NOMFIL").SetValue(F(filiais, "NOMFIL").Value());
            F(s, "FILMAT").SetValue(filmat);
            F(s, "CODMAT").SetValue(codmat);
            F(s, "CODCOR").SetValue(codcor);
            F(s, "CODTAM").SetValue(codtam);
            F(s, "CODMUL").SetValue(0);
            F(s, "FAZCMP").SetValue(u"T"_s);
            F(s, "FLGATI").SetValue(u"T"_s);
            // the column's own default: a stock row always says whether it moves stock
            F(s, "MOVEST").SetValue(u"T"_s);
            // Set to the same value as MOVEST, so the new row starts with the two in agreement.
            F(s, "OLDMOVEST").SetValue(u"T"_s);
            s.Post();
        }
    }
    if (falha)
        std::rethrow_exception(falha);
}

void TfrmProduto::cbMultiploEstoqueFiltraClick()
{
    Query &s = *dm_->qr_Estoque;
    if (!s.Active())
        return;
    // Posted before the filter changes, because the row being edited may be one that the new
    // filter leaves out.
    Posta(s);
    aplicaFiltroEstoque();
}
