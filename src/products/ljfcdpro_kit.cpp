// TfrmProduto, the kit tab: the components of the current grade item (TT_KIT), chosen by their
// grade reference. Components are added and removed only while a new product is registered; a
// stored product's kit keeps its components and only their gift and print flags change. A
// contract product never goes into a kit, a contract kit takes no material, and a component is
// listed once per kit item. Everything stays in dmProduto.Kit until the save.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"
#include "shell/ljfprinc_sessao.h"

#include <QAction>
#include <QBoxLayout>
#include <QCursor>
#include <QMenu>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;
// Goes in front of each refusal reason in DefineItemKit, so two or three reasons stack under each
// other in a single message.
const QString kSeparador = u"\n\r"_s;
const QString kSoNovos = u"Itens de Kit só podem ser inseridos em produtos novos."_s;
const QString kContrato = u"Um item de Kit não pode ser do tipo contrato."_s;
const QString kMaterial = u"Item de Kit não pode ser Material."_s;
const QString kRepetido = u"Este Item já foi informado para este Kit."_s;
const QString kSemDecimais = u"Produto não aceita decimais."_s;

// The columns that tie a kit row to its grade item and to its component, plus the reference. When
// DefineItemKit refuses a change to a row that already had a component, it writes these nine back
// from their old values. VIRTUAL is left out because the refusal path does not write it.
const char *const kChave[] = {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILITE", "CODITE", "CORITE", "TAMITE", "REFPRO"};

// Shorthand for FieldByName. It returns a reference to the field itself, so a SetValue on the
// result changes the row the query stands on.
Field &F(Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)); }

// A new row the grid shows at once (it shows posted rows only), to type its component into;
// it belongs to the current grade item from the start, so the item's filter shows it.
void NovaLinha(Query &q, Query &grade)
{
    // The four key columns are copied between Append and Post because the query is filtered by
    // CODCOR and CODTAM: a row posted without them would fall outside the filter and vanish from
    // the grid. The write goes over the read-only flag, which PreparaKitItemGrade may have set on
    // the kit's fields.
    q.Append();
    for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        F(q, c).SetValueOverReadOnly(F(grade, c).Value());
    // Posted without a component, so VIRTUAL stays null. That null is the mark by which
    // SemComponente and DefineItemKit recognise the row later.
    q.Post();
}

// A row added and given no component yet.
bool SemComponente(Query &q)
{
    // Both tests are needed. VIRTUAL is filled when DefineItemKit accepts a component, so a null
    // there means none was accepted; the Inserted status keeps a row that came from the database
    // from being taken for a blank one and deleted.
    return !q.IsEmpty() && q.RowUpdateStatus() == UpdateStatus::Inserted && F(q, "VIRTUAL").IsNull();
}

} // namespace

// ---------------------------------------------------------------- the grid and its bars

void TfrmProduto::criaKit()
{
    // Builds the kit tab: the grid's columns and write handlers, the bar that adds and removes
    // rows, and the bar that marks whole columns. Later calls switch parts of it on and off, but
    // the controls are created here.
    DBGrid *k = ui->gdKit;
    // Each entry holds the field, its width and its title, split by tabs: "QTDITE\t8\tQtde." shows
    // QTDITE with width 8 under the title Qtde.
    k->SetSelected({u"REFPRO\t20\tReferência"_s, u"DESMAT\t40\tItem"_s, u"DESCOR\t12\tDivisão"_s,
                    u"DESTAM\t12\tSubdivisão"_s, u"QTDITE\t8\tQtde."_s, u"BRINDE\t6\tBrinde"_s,
                    u"FLGIMP\t22\tImprime na Obs. de NF"_s});
    k->SetCheckBoxColumn(u"BRINDE"_s);
    k->SetCheckBoxColumn(u"FLGIMP"_s);
    // cdREFKIT: the reference typed, or the grade search of its button
    k->SetEditButton(u"REFPRO"_s, [this] {
        // EAbort means the action was given up, so it ends without a message; other failures are
        // shown. Neither may leave the handler, because Qt does not support exceptions passing
        // through its event handling.
        try {
            cdREFKITCustomDlg();
        } catch (const EAbort &) {
        } catch (...) {
            MostraFalha(std::current_exception());
        }
    });
    // Takes over the writing of the reference and the quantity, which need checks after the value
    // is stored. For other columns it returns false, meaning the value was not handled here.
    k->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        const QString nome = campo.toUpper();
        if (nome != u"REFPRO"_s && nome != u"QTDITE"_s)
            return false;
        try {
            Query &kit = *dm_->Kit;
            if (!kit.Editing())
                kit.Edit();
            if (nome == u"REFPRO"_s) {
                // Blank text is stored as null. cdREFKITExit then throws EAbort, which the catch
                // below swallows, so clearing the cell does not start a component lookup.
                F(kit, "REFPRO").SetValue(valor.toString().trimmed().isEmpty() ? QVariant() : valor);
                cdREFKITExit();
            } else {
                // The value goes into the field first, because DBQTDITEExit looks for decimals in
                // the value typed but truncates what the field holds.
                F(kit, "QTDITE").SetValue(valor);
                DBQTDITEExit(valor);
            }
        } catch (const EAbort &) {
        } catch (...) {
            MostraFalha(std::current_exception());
        }
        // Also reached after a failure: it has been reported by then, and the value counts as
        // handled.
        return true;
    };
    k->installEventFilter(new AoEntrar(k, [this] { cdREFKITEnter(); }));

    auto *barra = new QToolBar(ui->tsKit);
    // PreparaKitItemGrade finds this bar by its object name and uses the result without a null
    // test, so renaming it here means renaming it there too.
    barra->setObjectName(u"tbKit"_s);
    // Makes a button, names it and, when an action is given, connects the click with the same
    // failure handling as the grid. An empty action leaves the click unconnected, which the mark
    // buttons rely on because their click opens a menu.
    const auto botao = [this](QToolBar *b, const char *nome, const QString &texto, const QString &dica,
                              std::function<void()> acao) {
        auto *t = new QToolButton(b);
        t->setObjectName(QString::fromLatin1(nome));
        t->setText(texto);
        t->setToolTip(dica);
        b->addWidget(t);
        if (acao)
            connect(t, &QToolButton::clicked, this, [acao = std::move(acao)] {
                try {
                    acao();
                } catch (const EAbort &) {
                } catch (...) {
                    MostraFalha(std::current_exception());
                }
            });
        return t;
    };
    botao(barra, "btInsereKit", u"Inclui"_s, u"Incluir item no kit"_s, [this] { btInsereKitClick(); });
    botao(barra, "btApagaKit", u"Exclui"_s, u"Excluir item no kit"_s, [this] { btApagaKitClick(); });
    // the column marks of the current item's components
    auto *marcas = new QToolBar(ui->tsKit);
    // Kept apart from tbKit so that it stays usable for a stored product: PreparaKitItemGrade
    // disables tbKit there, while the gift and print flags may still change.
    marcas->setObjectName(u"tbMarcasKit"_s);
    // One mark button: the object names of the button and its menu, its text, the prefix for its
    // actions' names, the action text with %1 for the column title, and the mode passed to
    // MarcaColuna.
    struct Marca {
        const char *botao, *menu, *texto, *prefixo, *acao;
        QChar modo;
    };
    const Marca lista[] = {
        {"bt_InvKit", "pm_InvKit", "Inverter", "Inv", "Inverter coluna '%1'", u'I'},
        {"bt_DesKit", "pm_DesKit", "Desmarcar", "Des", "Desmarcar todos na coluna '%1'", u'F'},
        {"bt_MarKit", "pm_MarKit", "Marcar", "Mar", "Marcar todos na coluna '%1'", u'T'},
    };
    // Three buttons with two actions each. For the first one and the gift column, prefix Inv and
    // suffix Bri name the action InvBri, its text becomes Inverter coluna 'Brinde', and it calls
    // MarcaColuna on BRINDE with mode I.
    for (const Marca &m : lista) {
        QToolButton *b = botao(marcas, m.botao, QString::fromUtf8(m.texto), QString::fromUtf8(m.texto), {});
        auto *menu = new QMenu(b);
        menu->setObjectName(QString::fromLatin1(m.menu));
        for (const auto &[sufixo, titulo, campo] : {std::tuple{"Bri", u"Brinde"_s, u"BRINDE"_s},
                                                    std::tuple{"Imp", u"Imprime"_s, u"FLGIMP"_s}}) {
            QAction *a = menu->addAction(QString::fromUtf8(m.acao).arg(titulo));
            a->setObjectName(QString::fromLatin1(m.prefixo) + QString::fromLatin1(sufixo));
            // Copied into locals because the action runs long after this method has returned, when
            // the list and the loop's tuples no longer exist.
            const QChar modo = m.modo;
            const QString nome = campo;
            connect(a, &QAction::triggered, this, [this, nome, modo] {
                try {
                    MarcaColuna(*dm_->Kit, nome, modo);
                } catch (...) {
                    MostraFalha(std::current_exception());
                }
            });
        }
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        // MenuButtonPopup opens the menu from the arrow part alone; this connection makes a click
        // on the button's face open it too, at the cursor.
        connect(b, &QToolButton::clicked, menu, [menu] { menu->popup(QCursor::pos()); });
    }
    // Both bars share one row placed first in the tab's layout. The stretch after them keeps them
    // to the left.
    if (auto *layout = qobject_cast<QBoxLayout *>(ui->tsKit->layout())) {
        auto *linha = new QHBoxLayout;
        linha->addWidget(barra);
        linha->addWidget(marcas);
        linha->addStretch();
        layout->insertLayout(0, linha);
    }
}

// ---------------------------------------------------------------- showing the tab

void TfrmProduto::FiltraKitItemGrade()
{
    // Narrows the kit to the components of the current grade item, for example "CODCOR = 3 AND
    // CODTAM = 2". Both codes must be filled, which PreparaKitItemGrade checks before calling.
    Query &g = *dm_->Grade;
    const QString filtro = u"CODCOR = "_s + QString::number(F(g, "CODCOR").AsInteger()) + u" AND CODTAM = "_s +
                           QString::number(F(g, "CODTAM").AsInteger());
    Query &kit = *dm_->Kit;
    // A filter already in force is left alone, so coming back to the same item does not refilter.
    // Otherwise filtering is switched off while the text changes, so the rows are filtered once,
    // with the final condition.
    if (kit.Filter() != filtro || !kit.Filtered()) {
        kit.SetFiltered(false);
        kit.SetFilter(filtro);
        kit.SetFiltered(true);
    }
}

// Runs when the kit of a grade item is to be shown. It checks the permission, filters the rows to
// the item, sets what may be edited for a new or a stored product, and gives an empty kit of a new
// product a blank row to type into.
void TfrmProduto::PreparaKitItemGrade()
{
    // Without permission 313 the user is told so and sent back to the items page before the kit is
    // touched.
    if (!TemPermissao(313)) {
        ExibeMensagem(u"Usuário sem permissão \"313 - Cadastrar kit\""_s, u"Aviso Permissão"_s, TipoMensagem::Aviso);
        mostraPagina(ui->pcGrade, ui->tsItens);
        return;
    }
    Query &kit = *dm_->Kit;
    Query &g = *dm_->Grade;
    // A grade item without its colour or size code cannot own components yet, and the filter would
    // have no real codes to compare with.
    if (!kit.Active() || !g.Active() || g.IsEmpty() || F(g, "CODCOR").IsNull() || F(g, "CODTAM").IsNull())
        return;
    FiltraKitItemGrade();
    // During a save the rows still follow the grade item, but the editing set-up and the notice
    // are skipped.
    if (!salvando_) {
        DBGrid *grade = ui->gdKit;
        QWidget *barra = findChild<QWidget *>(u"tbKit"_s);
        if (ProdutoNovo) {
            grade->SetReadOnly(false);
            grade->SetAllowEditing(true);
            grade->SetAllowInsert(true);
            barra->setEnabled(true);
            // Set again although criaKit did it, because the branch for stored products replaces
            // this handler with an empty one and the same form may go on to a new product.
            grade->SetEditButton(u"REFPRO"_s, [this] {
                try {
                    cdREFKITCustomDlg();
                } catch (const EAbort &) {
                } catch (...) {
                    MostraFalha(std::current_exception());
                }
            });
        } else {
            grade->SetAllowEditing(true);
            grade->SetAllowInsert(false);
            barra->setEnabled(false);
            grade->SetEditButton(u"REFPRO"_s, {}, false);
            // the two flags stay writable while there are components
            for (int i = 0; i < kit.FieldCount(); ++i) {
                // With no components the whole row is read-only. With at least one, FLGIMP and
                // BRINDE alone accept a value.
                Field &f = kit.Fields(i);
                const QString nome = f.FieldName().toUpper();
                f.SetReadOnly(kit.IsEmpty() || (nome != u"FLGIMP"_s && nome != u"BRINDE"_s));
            }
            ExibeMensagem(kSoNovos, kAviso, TipoMensagem::Informacao);
        }
    }
    // The kit is already filtered here, so empty means that this grade item has no component, even
    // if other items of the product have some.
    if (kit.IsEmpty() && !kit.Editing() && ProdutoNovo)
        NovaLinha(kit, *dm_->Grade);
}

// ---------------------------------------------------------------- rows

void TfrmProduto::btInsereKitClick() { NovaLinha(*dm_->Kit, *dm_->Grade); }

// Removes the current row from the cached kit. The Editing test lets a row through that is still
// pending while the kit counts as empty; with no row at all the click does nothing.
void TfrmProduto::btApagaKitClick()
{
    Query &kit = *dm_->Kit;
    if (kit.Active() && (!kit.IsEmpty() || kit.Editing()))
        kit.Delete();
}

// Gives an empty kit a row to type into. Limited to a new product, since a stored kit takes no
// more components, and skipped while a row is pending so that no second blank one appears.
void TfrmProduto::cdREFKITEnter()
{
    Query &kit = *dm_->Kit;
    if (ProdutoNovo && kit.Active() && kit.IsEmpty() && !kit.Editing())
        NovaLinha(kit, *dm_->Grade);
}

// The search needs a row to receive its result, so an empty kit gets one first. The empty
// reference passed on makes the choice come from the search and not from the cell's text.
void TfrmProduto::cdREFKITCustomDlg()
{
    Query &kit = *dm_->Kit;
    if (kit.IsEmpty() && !kit.Editing())
        NovaLinha(kit, *dm_->Grade);
    DefineItemKit(QString());
}

// Follows a reference typed in the grid. A blank one stops with EAbort, which OnCellWrite absorbs;
// any other goes to DefineItemKit while the row is still being edited.
void TfrmProduto::cdREFKITExit()
{
    Query &kit = *dm_->Kit;
    if (F(kit, "REFPRO").AsString().trimmed().isEmpty())
        throw EAbort();
    if (kit.Editing())
        DefineItemKit(F(kit, "REFPRO").AsString());
    // DefineItemKit may have removed the kit's last row, when nothing was chosen or the component
    // was refused. A blank row then takes its place.
    if (kit.IsEmpty() && !kit.Editing())
        NovaLinha(kit, *dm_->Grade);
}

// Puts a component into the current kit row. The reference is resolved to a grade item, the
// refusal reasons are gathered together, and the row is then either filled completely or put back:
// a blank row is deleted, a row that had a component gets it back.
void TfrmProduto::DefineItemKit(const QString &referencia)
{
    Query &kit = *dm_->Kit;
    Query &g = *dm_->Grade;
    // 1. the grade item of the reference, typed or chosen
    // nothing chosen: the pending change undone, a row added for this choice removed
    const auto desiste = [&kit] {
        // Cancel comes first because it brings back the row as last posted. If that is the blank
        // row from NovaLinha, VIRTUAL is null and it is deleted; a row with a component keeps it.
        if (kit.Editing())
            kit.Cancel();
        if (SemComponente(kit))
            kit.Delete();
    };
    QString escolhida = referencia.trimmed();
    // The reference is tested again after the lookup, so a lookup that succeeds but leaves it
    // blank also counts as nothing chosen.
    if (!::LocalizaGrade(escolhida, false) || escolhida.trimmed().isEmpty()) {
        desiste();
        return;
    }
    // 2. its key, contract flag and type, then its names
    Query &ref = *dm_->ReferenciaPro;
    ref.Close();
    ref.ParamByName(u"REFPRO"_s).SetAsString(escolhida);
    ref.Open();
    if (ref.IsEmpty()) {
        desiste();
        return;
    }
    // The component's own key, taken once so that steps 4 and 7 write the same values: FILMAT,
    // CODMAT, CODCOR and CODTAM of the reference become FILITE, CODITE, CORITE and TAMITE of the
    // kit row.
    const QVariant filite = F(ref, "FILMAT").Value(), codite = F(ref, "CODMAT").Value(),
                   corite = F(ref, "CODCOR").Value(), tamite = F(ref, "CODTAM").Value();
    const bool componenteContrato = F(ref, "CONTRA").AsString() == u"T"_s;
    const bool componenteMaterial = F(ref, "TIPPRO").AsString().trimmed() == u"0"_s;
    // Reads the component's names and its decimals flag by the full key; step 7 copies them into
    // the row.
    Query &gk = *dm_->GradeKit;
    gk.Close();
    gk.ParamByName(u"FILMAT"_s).SetValue(filite);
    gk.ParamByName(u"CODMAT"_s).SetValue(codite);
    gk.ParamByName(u"CODCOR"_s).SetValue(corite);
    gk.ParamByName(u"CODTAM"_s).SetValue(tamite);
    gk.Open();
    // 3. the rows detached and group 1 unlocked, both back on every path
    kit.DisableControls();
    Bloqueia(false, 1);
    std::exception_ptr falha;
    {
        const auto volta = Limpeza(falha, [this, &kit] {
            kit.EnableControls();
            Bloqueia(true, 1);
        });
        // 4. a row added for this choice
        if (kit.State() == DataSetState::Insert || SemComponente(kit)) {
            if (!kit.Editing())
                kit.Edit();
            for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                F(kit, c).SetValue(F(g, c).Value());
            F(kit, "FILITE").SetValue(filite);
            F(kit, "CODITE").SetValue(codite);
            F(kit, "CORITE").SetValue(corite);
            F(kit, "TAMITE").SetValue(tamite);
            // VIRTUAL is deliberately not written yet: the search for a repeated component below
            // compares it, and the row would otherwise find itself.
            F(kit, "REFPRO").SetValue(escolhida);
        }
        // 5
        const int atual = kit.RecNo();
        QString recusa;
        if (componenteContrato)
            recusa += kSeparador + kContrato;
        // This rule depends on both sides: a material is refused only when the product that owns
        // the kit is a contract.
        if (F(*dm_->Produto, "CONTRA").AsString() == u"T"_s && componenteMaterial)
            recusa += kSeparador + kMaterial;
        if (kit.Editing())
            kit.Post();
        if (kit.Locate(u"VIRTUAL"_s, escolhida))
            recusa += kSeparador + kRepetido;
        // 6. the pending row leaves, or the changed row gets its component back
        if (!recusa.isEmpty()) {
            bool apagou = false;
            // The blank row is known by its null VIRTUAL. The loop stops at the first one, since
            // the delete has already moved the cursor.
            for (kit.First(); !kit.Eof(); kit.Next())
                if (F(kit, "VIRTUAL").IsNull()) {
                    kit.Delete();
                    apagou = true;
                    break;
                }
            // No blank row was removed, so the refusal concerns a row that already had a
            // component. The position is checked against 1 to RecordCount before going back to it.
            if (!apagou && atual > 0 && atual <= kit.RecordCount()) {
                kit.SetRecNo(atual);
                kit.Edit();
                for (const char *c : kChave)
                    F(kit, c).SetValue(F(kit, c).OldValue());
                kit.Post();
            }
            // Shown after the rows are settled, with the reasons found joined in one text.
            ExibeMensagem(recusa, kAviso, TipoMensagem::Informacao);
        } else {
            // 7
            if (atual > 0 && atual <= kit.RecordCount())
                kit.SetRecNo(atual);
            kit.Edit();
            for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                F(kit, c).SetValue(F(g, c).Value());
            F(kit, "FILITE").SetValue(filite);
            F(kit, "CODITE").SetValue(codite);
            F(kit, "CORITE").SetValue(corite);
            F(kit, "TAMITE").SetValue(tamite);
            F(kit, "DESCOR").SetValue(F(gk, "DESCOR").Value());
            F(kit, "DESTAM").SetValue(F(gk, "DESTAM").Value());
            F(kit, "DESMAT").SetValue(F(gk, "DESMAT").Value());
            F(kit, "DECIMA").SetValue(F(gk, "DECIMA").Value());
            F(kit, "REFPRO").SetValue(escolhida);
            // From here on the row counts as having a component: SemComponente turns false and
            // later searches for a repeated reference find it.
            F(kit, "VIRTUAL").SetValue(escolhida);
            // Quantity and flags restart at 1, F and F, also when an existing row changes its
            // component, so what was set for the former one is lost.
            F(kit, "QTDITE").SetValue(1);
            F(kit, "FLGIMP").SetValue(u"F"_s);
            F(kit, "BRINDE").SetValue(u"F"_s);
            kit.Post();
        }
    }
    // A failure stored by the cleanup is rethrown here, once its scope has ended and the grid and
    // group 1 are back.
    if (falha)
        std::rethrow_exception(falha);
}

void TfrmProduto::DBQTDITEExit(const QVariant &lido)
{
    // Cuts the fraction off the quantity of a component whose DECIMA is F, for a new product. A
    // typed 2.5 contains a point, so the message appears and the field becomes 2; a 3 passes
    // untouched.
    Query &kit = *dm_->Kit;
    // (a number read is text with a decimal point only when it has a fraction)
    if (!kit.Active() || kit.IsEmpty() || F(kit, "DECIMA").AsString() != u"F"_s || !lido.toString().contains(u'.')
        || !ProdutoNovo)
        return;
    ExibeMensagem(kSemDecimais, kAviso, TipoMensagem::Aviso);
    if (!kit.Editing())
        kit.Edit();
    // trunc cuts towards zero instead of rounding, so 2.9 also becomes 2. The row is left in edit,
    // not posted.
    F(kit, "QTDITE").SetValue(std::trunc(F(kit, "QTDITE").AsFloat()));
}

bool TfrmProduto::ItemEhKit(const QString &filite, const QString &codite, const QString &corite, const QString &tamite)
{
    // Tells whether a grade item has components of its own. The arguments are compared with the
    // owner's columns, FILMAT to CODTAM, not with the component's. It reads the table through its
    // own query, so components still waiting in dmProduto.Kit are not counted.
    Query q(&SharedDatabase());
    // Colour and size arrive as text, so they are trimmed below and cast to integers here to match
    // numeric columns.
    q.SQL().SetText(u"SELECT COUNT(*) AS EXISTE FROM TT_KIT"
                    u" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"
                    u"   AND CODCOR = CAST(:CODCOR AS INTEGER) AND CODTAM = CAST(:CODTAM AS INTEGER)"_s);
    q.ParamByName(u"FILMAT"_s).SetAsString(filite);
    q.ParamByName(u"CODMAT"_s).SetAsString(codite);
    q.ParamByName(u"CODCOR"_s).SetAsString(corite.trimmed());
    q.ParamByName(u"CODTAM"_s).SetAsString(tamite.trimmed());
    q.Open();
    // COUNT without GROUP BY returns one row even when nothing matches, so no test for an empty
    // result is needed.
    return q.Fields(0).AsInteger() > 0;
}
