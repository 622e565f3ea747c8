// Every screen of the program fits a 1366 x 768 screen: those the form opener knows open
// inside the work area of a 1366 x 768 main window, their title bar in sight and every control
// they show within the work area (what does not fit scrolls inside its page); every dialog
// opens whole on the screen. The screens of the program's start-up for real, on the whole demo
// store, as the manager of the head office.
#include "support/paths.h"
#include "ambiente_shell.h"
#include "programa_demo.h"

#include "documents/documents_forms.h"
#include "foundation/ljfdetreg.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljusegurdll.h"
#include "logistics/logistics_forms.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/query.h"
#include "pricing/ljfatuifc.h"
#include "pricing/pricing_forms.h"
#include "products/ljflcncm.h"
#include "products/products_forms.h"
#include "purchasing/ljfdescontos.h"
#include "purchasing/ljfprodxfor.h"
#include "purchasing/purchasing_forms.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljflcdir.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfsobre.h"
#include "shell/ljinicio.h"
#include "shell/ljsubstitutos.h"
#include "shipping/ljfcfgsm.h"
#include "shipping/ljfselim.h"
#include "shipping/shipping_forms.h"
#include "stock/ljfacpro.h"
#include "stock/ljfinvab.h"
#include "stock/stock_forms.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRadioButton>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A dialog has its own window on the 1366 x 768 screen, less the desktop's panel and the
// window's title bar.
const QSize kRoomOfADialog(1366, 700);

// What a user reads or types into: the controls a screen must keep in sight.
bool EhControle(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QGroupBox *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || qobject_cast<const QTabBar *>(w) || qobject_cast<const QAbstractScrollArea *>(w)
           || (qobject_cast<const QLabel *>(w) && !static_cast<const QLabel *>(w)->text().isEmpty());
}

// True when the widget sits inside an area that scrolls (below the screen): what it holds is
// reached by scrolling it.
bool DentroDeRolagem(const QWidget *w, const QWidget *tela)
{
    for (const QWidget *p = w->parentWidget(); p && p != tela; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// True when a text is narrower than it needs (a label, a check box, a radio button), or a panel
// the widget sits on is narrower or shorter than the widget: part of it is cut off.
bool Recortado(const QWidget *w, const QWidget *tela)
{
    if (auto *l = qobject_cast<const QLabel *>(w); l && !l->wordWrap() && l->width() < l->minimumSizeHint().width())
        return true;
    if ((qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) && w->width() < w->sizeHint().width())
        return true;
    const QRect onde(w->mapTo(tela, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != tela; p = p->parentWidget())
        if (!QRect(p->mapTo(tela, QPoint(0, 0)), p->size()).contains(onde))
            return true;
    return false;
}

// The controls of the screen in sight that fall outside the room or are cut off by the panel
// they sit on, as "name "text" at x,y wxh".
QStringList ForaDoEspaco(QWidget *tela, QWidget *referencia, const QRect &espaco)
{
    QStringList fora;
    for (QWidget *w : tela->findChildren<QWidget *>()) {
        if (!w->isVisible() || !EhControle(w) || DentroDeRolagem(w, tela))
            continue;
        const QRect onde(w->mapTo(referencia, QPoint(0, 0)), w->size());
        if (espaco.contains(onde) && !Recortado(w, tela))
            continue;
        QString texto;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texto = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            texto = l->text();
        fora << u"%1 \"%2\" em %3,%4 %5x%6"_s.arg(w->objectName(), texto)
                    .arg(onde.x())
                    .arg(onde.y())
                    .arg(onde.width())
                    .arg(onde.height());
    }
    return fora;
}

// Scrolls every scrolling panel of the screen to its end; false when none scrolls.
bool RolaAteOFim(QWidget *tela)
{
    bool rolou = false;
    for (QScrollArea *area : tela->findChildren<QScrollArea *>()) {
        if (!area->isVisible() || area->verticalScrollBar()->maximum() == 0)
            continue;
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        rolou = true;
    }
    return rolou;
}

} // namespace

class TelasNaAreaDeTrabalho : public ::testing::Test {
protected:
    void SetUp() override
    {
        // a dialog a screen would open is closed at once (none is expected)
        SetModalRunner([this](QDialog &d) {
            dialogos << d.objectName();
            return int(QDialog::Rejected);
        });
        AbreProgramaNaLojaDemo(suite, u"telas_area"_s, [this](const EntradaInicio &, QObject *objeto) { inicio << objeto; });
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join(u", "_s).toStdString();
        FechaPrograma();
        suite.reset();
    }

    std::unique_ptr<DatabaseSuite> suite;
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    QStringList dialogos;
    QList<QPointer<QObject>> inicio;
};

TEST_F(TelasNaAreaDeTrabalho, CadaTelaAbreComTituloEControlesVisiveisEm1366x768)
{
    for (const bool arvore : {true, false}) {
        SCOPED_TRACE(arvore ? "menu em árvore" : "menu clássico");
        if (frmMenu->Menus()->LayoutNovo() != arvore)
            frmMenu->Menus()->AlternaLayout();
        QApplication::processEvents();
        QWidget *area = frmMenu->AreaTrabalho()->viewport();
        const QRect livre = area->rect();
        ASSERT_LT(livre.height(), 700);

        int abertas = 0;
        for (const TelaPorNome &tela : TelasPorNome()) {
            const QString nome = QString::fromLatin1(tela.componente);
            if (!ObjetoRegistrado(nome))
                continue;   // not built yet: a small stand-in
            SCOPED_TRACE(nome.toStdString());
            QMdiSubWindow *janela = AbreTelaNaArea(nome);
            if (!janela)
                continue;
            ++abertas;
            const QRect moldura = janela->geometry();
            SCOPED_TRACE(u"mínimo %1x%2"_s.arg(janela->minimumSizeHint().width()).arg(janela->minimumSizeHint().height())
                             .toStdString());
            EXPECT_TRUE(livre.contains(moldura.topLeft())) << "título fora: " << moldura.x() << "," << moldura.y();
            EXPECT_LE(moldura.right(), livre.right()) << moldura.width();
            EXPECT_LE(moldura.bottom(), livre.bottom()) << moldura.height();
            const QStringList fora = ForaDoEspaco(janela->widget(), area, livre);
            EXPECT_TRUE(fora.isEmpty()) << fora.join(u"\n"_s).toStdString();
            const QString foto = u"area_1366x768_"_s + (arvore ? u"arvore_"_s : u"classico_"_s) + nome;
            SalvaTela(frmMenu, foto);
            if (RolaAteOFim(janela->widget()))
                SalvaTela(frmMenu, foto + u"_fim"_s);
            janela->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        // the four pieces' screens: shipping, documents, logistics, stock, products, pricing,
        // purchasing
        EXPECT_GE(abertas, 21);
    }
}

TEST_F(TelasNaAreaDeTrabalho, CadaDialogoAbreInteiroNumaTelaDe1366x768)
{
    const QRect tela(QPoint(0, 0), kRoomOfADialog);
    QStringList telasDoMenu;
    for (const TelaPorNome &t : TelasPorNome())
        telasDoMenu << QString::fromLatin1(t.componente).toLower();
    const auto confere = [&](QWidget *w, const QString &nome) {
        SCOPED_TRACE(nome.toStdString());
        w->show();
        QApplication::processEvents();
        const QSize minimo = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(minimo.width(), tela.width()) << "mínimo " << minimo.width() << "x" << minimo.height();
        EXPECT_LE(minimo.height(), tela.height()) << "mínimo " << minimo.width() << "x" << minimo.height();
        EXPECT_LE(w->width(), tela.width()) << "abre com " << w->width() << "x" << w->height();
        EXPECT_LE(w->height(), tela.height()) << "abre com " << w->width() << "x" << w->height();
        const QStringList fora = ForaDoEspaco(w, w, w->rect());
        EXPECT_TRUE(fora.isEmpty()) << fora.join(u"\n"_s).toStdString();
        SalvaTela(w, u"dialogo_1366x768_"_s + nome);
        if (RolaAteOFim(w))
            SalvaTela(w, u"dialogo_1366x768_"_s + nome + u"_fim"_s);
        w->hide();
    };

    // the dialogs of the start-up, as created
    QStringList vistos;
    for (const QPointer<QObject> &objeto : inicio) {
        auto *w = qobject_cast<QWidget *>(objeto.data());
        if (!w || !w->isWindow() || w == frmMenu)
            continue;
        vistos << w->objectName().toLower();
        confere(w, w->objectName());
    }
    // the other dialogs the subsystems register (their forms are named "frm...")
    QStringList nomes = FormulariosRegistrados() + ObjetosRegistrados();
    nomes.removeDuplicates();
    nomes.sort();
    int criados = 0;
    for (const QString &nome : nomes) {
        if (!nome.startsWith(u"frm"_s) || nome == u"frmmenu"_s || vistos.contains(nome) || telasDoMenu.contains(nome))
            continue;
        std::unique_ptr<QObject> objeto(CriaObjeto(nome, frmMenu));
        auto *w = qobject_cast<QWidget *>(objeto.get());
        if (!w)
            continue;
        EXPECT_TRUE(w->isWindow()) << nome.toStdString() << ": a screen the form opener does not know";
        confere(w, nome);
        ++criados;
    }
    EXPECT_GT(criados, 0);
    // the dialogs the screens create themselves
    Query lista, item;
    const std::unique_ptr<QWidget> proprios[] = {
        std::make_unique<TfrmDetalheRegistro>(frmMenu), std::make_unique<TfrmProdXFor>(lista, frmMenu),
        std::make_unique<TfrmInventarioAberto>(nullptr, frmMenu), std::make_unique<TfrmDir>(frmMenu),
        std::make_unique<TFrmDescontos>(lista, item, frmMenu), std::make_unique<TfrmSobre>(frmMenu),
        std::make_unique<TfrmCfgSeparacaoMer>(frmMenu), std::make_unique<TfrmAcaoPro>(frmMenu),
        std::make_unique<TfrmSelecaoImp>(frmMenu), std::make_unique<TfrmNCM>(frmMenu)};
    for (const auto &w : proprios)
        confere(w.get(), QString::fromLatin1(w->metaObject()->className()));
    // a dialog shown without the values its caller gives asks for them (the batch screen, for
    // its supplier): answered and closed above
    dialogos.clear();
}
