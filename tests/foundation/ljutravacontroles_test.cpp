/*
 * Checks that TravaControles disables the named controls below a container and that the later
 * unlock gives back the state they had before. The tests build small widget trees, lock and unlock
 * a panel, and read the widgets' own disabled flag through OwnEnabled. Locks take slots from a
 * limited supply shared between the tests, so a test that counts slots reads SlotsTravaEmUso first
 * and compares with that number. One more test compares the default printer check with what Qt
 * reports.
 */
#include "foundation/ljufuncoesimpressora.h"
#include "foundation/ljutravacontroles.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QList>
#include <QPrinterInfo>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The parent owns the new widget and deletes it. With a null parent the caller has to hand the
// widget over to an owner.
template <class W>
W *Make(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Reads the flag Qt sets on a widget that was itself disabled. isEnabled() would not do here: it
// is also false for a child whose parent is disabled, so it could not show which widget the lock
// touched.
bool OwnEnabled(const QWidget *w)
{
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

// A screen with a data panel: an edit, an edit disabled beforehand, a grid, an editable combo
// box, an inner panel with its own controls, a page control and an unnamed helper edit.
struct Screen {
    // The form is held by value and owns the widgets behind the pointers below, so the end of a
    // Screen deletes the whole tree and leaves none of them to free.
    QWidget form;
    QWidget *pnlDados, *pnlInterno;
    QLineEdit *edNome, *edCodigo, *edObs, *semNome, *edPagina;
    QTableWidget *gdItens;
    QComboBox *cbTipo, *cbOrigem;
    QTabWidget *pcDados;
    Screen()
    {
        form.setObjectName(u"frmCadastro"_s);
        pnlDados = Make<QWidget>(&form, "pnlDados");
        edNome = Make<QLineEdit>(pnlDados, "edNome");
        edCodigo = Make<QLineEdit>(pnlDados, "edCodigo");
        // Disabled before any lock, as is cbOrigem below: an unlock that simply enabled everything
        // would be caught by these two.
        edCodigo->setEnabled(false);
        gdItens = Make<QTableWidget>(pnlDados, "gdItens");
        cbTipo = Make<QComboBox>(pnlDados, "cbTipo");
        cbTipo->setEditable(true);
        pnlInterno = Make<QWidget>(pnlDados, "pnlInterno");
        edObs = Make<QLineEdit>(pnlInterno, "edObs");
        cbOrigem = Make<QComboBox>(pnlInterno, "cbOrigem");
        cbOrigem->setEnabled(false);
        pcDados = Make<QTabWidget>(pnlDados, "pcDados");
        // Made without a parent because addTab below moves the page into the tab widget, which
        // then owns it.
        QWidget *page = Make<QWidget>(nullptr, "tsGeral");
        edPagina = Make<QLineEdit>(page, "edPagina");
        pcDados->addTab(page, u"Geral"_s);
        semNome = new QLineEdit(pnlDados);
    }
};

} // namespace

TEST(TravaControles, UnlockRestoresExactlyTheEarlierState)
{
    Screen s;
    // Slots may still be in use from an earlier test, so the count is compared with this start
    // value and not with zero.
    const int inUse = SlotsTravaEmUso();
    ASSERT_TRUE(TravaControles(s.pnlDados, TravaModo::Trava));
    EXPECT_EQ(SlotsTravaEmUso(), inUse + 1);
    // The list type is written out because the pointers have different widget classes, from which
    // no common type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{s.edNome, s.edCodigo, s.gdItens, s.cbTipo, s.edObs, s.cbOrigem, s.edPagina})
        EXPECT_FALSE(OwnEnabled(w)) << w->objectName().toStdString();
    // containers are not disabled themselves, compound controls count as one, unnamed ones are skipped
    EXPECT_TRUE(OwnEnabled(s.pnlDados));
    EXPECT_TRUE(OwnEnabled(s.pnlInterno));
    EXPECT_TRUE(OwnEnabled(s.pcDados));
    // The viewport and the combo box's line edit are inner parts of compound controls. They are
    // grey through their parent, but their own flag has to stay untouched.
    EXPECT_TRUE(OwnEnabled(s.gdItens->viewport()));
    EXPECT_TRUE(OwnEnabled(s.cbTipo->lineEdit()));
    EXPECT_TRUE(OwnEnabled(s.semNome));

    // A second lock of the same container changes nothing; one unlock restores it.
    s.edNome->setEnabled(true);
    // edNome was enabled by hand just before, so a second lock that ran over the controls again
    // would disable it.
    ASSERT_TRUE(TravaControles(s.pnlDados, TravaModo::Trava));
    EXPECT_TRUE(OwnEnabled(s.edNome));
    // Disabled by hand before the unlock: the edit must still come back enabled, since what counts
    // is the state saved by the first lock, not the present one.
    s.edNome->setEnabled(false);

    ASSERT_TRUE(TravaControles(s.pnlDados, TravaModo::Destrava));
    EXPECT_EQ(SlotsTravaEmUso(), inUse);
    for (QWidget *w : std::initializer_list<QWidget *>{s.edNome, s.gdItens, s.cbTipo, s.edObs, s.edPagina})
        EXPECT_TRUE(OwnEnabled(w)) << w->objectName().toStdString();
    EXPECT_FALSE(OwnEnabled(s.edCodigo));
    EXPECT_FALSE(OwnEnabled(s.cbOrigem));

    // An unlock without a lock does nothing.
    s.edNome->setEnabled(false);
    // The call reports success although no lock is held, and an edit disabled by hand stays
    // disabled.
    EXPECT_TRUE(TravaControles(s.pnlDados, TravaModo::Destrava));
    EXPECT_FALSE(OwnEnabled(s.edNome));
}

// The record view panel builds its controls itself, on an unnamed body: they are locked and
// unlocked with the container that holds the panel.
TEST(TravaControles, RecordViewPanelIsLockedWithItsContainer)
{
    QWidget form;
    QWidget *pnl = Make<QWidget>(&form, "pnlCliente");
    auto *edCidade = Make<QLineEdit>(pnl, "edCidade");
    auto *rvp = Make<RecordViewPanel>(pnl, "rvpCliente");
    rvp->SetSelected({u"CODCLI\t8\tCódigo\tT"_s, u"NOMCLI\t40\tNome\tF"_s, u"FLGATI\t1\tAtivo\tF"_s});
    rvp->SetControlTypes({u"FLGATI;CheckBox;T;F"_s});
    rvp->Apply();
    QWidget *codigo = rvp->Control(u"CODCLI"_s);
    QWidget *nome = rvp->Control(u"NOMCLI"_s);
    QWidget *ativo = rvp->Control(u"FLGATI"_s);
    ASSERT_TRUE(codigo && nome && ativo);
    // Has to come before the lock, so that the saved state for this control is "disabled".
    codigo->setEnabled(false);
    // the edits and their labels, on the panel's body
    const QList<QWidget *> inner = nome->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(inner.size(), 6);

    ASSERT_TRUE(TravaControles(pnl, TravaModo::Trava));
    EXPECT_FALSE(OwnEnabled(edCidade));
    EXPECT_TRUE(OwnEnabled(rvp));   // a container, not a control
    EXPECT_FALSE(OwnEnabled(nome));
    EXPECT_FALSE(OwnEnabled(ativo));
    // isEnabled() is used here because it also counts disabled parents: what matters is that the
    // labels and edits look disabled, whichever widget carries the flag.
    for (QWidget *w : inner)
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className() << " " << w->objectName().toStdString();

    ASSERT_TRUE(TravaControles(pnl, TravaModo::Destrava));
    EXPECT_TRUE(OwnEnabled(edCidade));
    EXPECT_TRUE(OwnEnabled(nome));
    EXPECT_TRUE(OwnEnabled(ativo));
    EXPECT_FALSE(OwnEnabled(codigo));   // disabled before the lock
    // After the unlock everything on the body is enabled again except the one edit that was
    // disabled beforehand.
    for (QWidget *w : inner)
        EXPECT_EQ(w->isEnabled(), w != codigo)
            << w->metaObject()->className() << " " << w->objectName().toStdString();
}

TEST(TravaControles, RegisteredCompoundControlIsLockedAsOne)
{
    QWidget form;
    QWidget *pnl = Make<QWidget>(&form, "pnlBotoes");
    auto *nav = Make<QDialogButtonBox>(pnl, "navItens");
    QPushButton *first = nav->addButton(u"Primeiro"_s, QDialogButtonBox::ActionRole);
    first->setObjectName(u"btPrimeiro"_s);

    // The class name has to be registered before the lock, which then treats the button box as one
    // control and does not go down into its buttons.
    RegistraControleComposto("QDialogButtonBox");
    ASSERT_TRUE(TravaControles(pnl, TravaModo::Trava));
    EXPECT_FALSE(OwnEnabled(nav));
    EXPECT_TRUE(OwnEnabled(first));   // its buttons are not visited
    ASSERT_TRUE(TravaControles(pnl, TravaModo::Destrava));
    EXPECT_TRUE(OwnEnabled(nav));
}

// The second Screen has the same object names and may even lie at the same address as the first. A
// slot left over from the closed screen must not make the new panel pass for one already locked.
TEST(TravaControles, ScreenOpenedAgainIsLockedEvenIfTheClosedOneWasNot)
{
    // The first instance closes while its panel is locked.
    {
        Screen s;
        ASSERT_TRUE(TravaControles(s.pnlDados, TravaModo::Trava));
    }
    Screen again;
    ASSERT_TRUE(TravaControles(again.pnlDados, TravaModo::Trava));
    EXPECT_FALSE(OwnEnabled(again.edNome));
    ASSERT_TRUE(TravaControles(again.pnlDados, TravaModo::Destrava));
    EXPECT_TRUE(OwnEnabled(again.edNome));
}

TEST(TravaControles, LockWithoutAFreeSlotIsRefused)
{
    const int inUse = SlotsTravaEmUso();
    QWidget form;
    QList<QWidget *> panels;
    for (int i = 0; i < 16; ++i) {
        // qPrintable points into a temporary that lives until the end of this statement. That is
        // long enough, as Make copies the name into a QString.
        QWidget *p = Make<QWidget>(&form, qPrintable(u"pnl%1"_s.arg(i)));
        Make<QLineEdit>(p, qPrintable(u"ed%1"_s.arg(i)));
        panels << p;
    }
    int locked = 0;
    // Fills the supply up to its limit of 15. With no slot in use, panels 0 to 14 are locked and
    // panel 15 is left over for the refusal.
    for (int i = 0; i < 15 - inUse; ++i)
        locked += TravaControles(panels[i], TravaModo::Trava) ? 1 : 0;
    EXPECT_EQ(locked, 15 - inUse);
    EXPECT_EQ(SlotsTravaEmUso(), 15);

    QWidget *last = panels[15];
    EXPECT_FALSE(TravaControles(last, TravaModo::Trava));   // refused, and it returns
    EXPECT_TRUE(OwnEnabled(last->findChild<QLineEdit *>()));

    // Slots of a form that was closed are taken back when needed.
    {
        QWidget other;
        QWidget *p = Make<QWidget>(&other, "pnlOutro");
        Make<QLineEdit>(p, "edOutro");
        // Frees one slot, which the panel of the short-lived form takes in the next line. That
        // form is then destroyed while locked, so the lock after the block can succeed only by
        // taking its slot back.
        EXPECT_TRUE(TravaControles(panels[0], TravaModo::Destrava));
        EXPECT_TRUE(TravaControles(p, TravaModo::Trava));
    }
    EXPECT_TRUE(TravaControles(last, TravaModo::Trava));
    EXPECT_FALSE(OwnEnabled(last->findChild<QLineEdit *>()));

    // Goes over all the panels, including panel 0, which is already unlocked: an unlock without a
    // lock does no harm.
    for (QWidget *p : panels)
        TravaControles(p, TravaModo::Destrava);
    EXPECT_EQ(SlotsTravaEmUso(), inUse);
    for (QWidget *p : panels)
        EXPECT_TRUE(OwnEnabled(p->findChild<QLineEdit *>()));
}

TEST(TFuncoesImpressora, DefaultPrinterCheckAnswersWithoutAPrinter)
{
    // The result depends on the machine, so the expected answer is worked out from Qt at run time.
    const bool any = !QPrinterInfo::availablePrinters().isEmpty();
    if (!any)
        EXPECT_FALSE(TFuncoesImpressora::ExisteImpressoraPadrao());
    else
        EXPECT_EQ(TFuncoesImpressora::ExisteImpressoraPadrao(), !QPrinterInfo::defaultPrinter().isNull());
}
