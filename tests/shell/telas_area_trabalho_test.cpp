// Every screen the form opener knows opens inside the work area of a 1366 x 768 main window:
// its title bar in sight and every button it shows (its OK, its Cancel...) within the work
// area, whatever the screen's own size; the screens of the program's start-up for real,
// on the whole demo store, as the manager of the head office.
#include "support/paths.h"
#include "ambiente_shell.h"

#include "documents/documents_forms.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljusegurdll.h"
#include "logistics/logistics_forms.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "pricing/ljfatuifc.h"
#include "purchasing/purchasing_forms.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljinicio.h"
#include "shell/ljsubstitutos.h"
#include "shipping/shipping_forms.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TelasNaAreaDeTrabalho, CadaTelaAbreComTituloEBotoesVisiveisEm1366x768)
{
    DatabaseSuite suite(u"telas_area"_s);
    const QDir demo(testpaths::SourceDir() + QStringLiteral("/db/demo"));
    const auto papeis = testdb::lockClusterRoles();   // the demo's logins are the cluster's
    for (const QString &arquivo : demo.entryList({u"*.sql"_s}, QDir::Files, QDir::Name))
        suite.Exec(LeArquivoProjeto(u"db/demo/"_s + arquivo));
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    SigningPassPhrases frases;
    for (int i = 0; i < SigningPassPhrases::kKeyTypes; ++i)
        frases.phrases[std::size_t(i)] = u"frase de teste %1"_s.arg(i);
    SetSigningPassPhrases(frases);
    RegistraFormulariosShell();
    RegistraFormulariosLocalizadores();
    RegisterShippingForms();
    RegisterLogisticsForms();
    RegisterDocumentsForms();
    RegisterPurchasingForms();
    InicializaSessao();
    DefineTipoBanco(1);
    TipoBancoLogin = 1;
    UsuarioApelido = u"GERENTE"_s;
    UsuarioCodigo = u"     2"_s;
    UsuarioFilial = FilialTrabalho = FilialInstalacao = u"001"_s;
    PermissoesSessao.fill(true, NumeroPermissoes);
    SessaoAberta = true;
    // the demo's queued supplier-tax changes worked off, as the purchase order screen would
    // before it shows
    {
        TfrmAtualizaIFC fila;
        fila.ProcessaFila();
        ASSERT_EQ(fila.Estado(), 'S');
    }
    // a dialog a screen would open is closed at once (none is expected)
    QStringList dialogos;
    SetModalRunner([&](QDialog &d) {
        dialogos << d.objectName();
        return int(QDialog::Rejected);
    });
    CriaObjetosInicio(false);
    ASSERT_NE(frmMenu, nullptr);
    // the manager is logged in already: the first activation has no login to show
    LoginPendente = false;
    frmMenu->DefineEncerramento([] {});

    // the main window on a 1366 x 768 screen, in both layouts of its commands
    frmMenu->setWindowState(Qt::WindowNoState);
    frmMenu->resize(1366, 768);
    frmMenu->show();
    QApplication::processEvents();
    for (const bool arvore : {true, false}) {
        SCOPED_TRACE(arvore ? "menu em árvore" : "menu clássico");
        if (frmMenu->Menus()->LayoutNovo() != arvore)
            frmMenu->Menus()->AlternaLayout();
        QApplication::processEvents();
        QWidget *area = frmMenu->AreaTrabalho()->viewport();
        const QRect livre = area->rect();
        ASSERT_LT(livre.height(), 700);

        for (const TelaPorNome &tela : TelasPorNome()) {
            const QString nome = QString::fromLatin1(tela.componente);
            if (!ObjetoRegistrado(nome))
                continue;   // not built yet: a small stand-in
            SCOPED_TRACE(nome.toStdString());
            try {
                frmMenu->AbreTela(nome);
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            QApplication::processEvents();
            QMdiSubWindow *janela = frmMenu->AreaTrabalho()->activeSubWindow();
            if (!janela || !janela->widget()
                || janela->widget()->objectName().compare(nome, Qt::CaseInsensitive) != 0) {
                ADD_FAILURE() << "não abriu como janela da área de trabalho";
                continue;
            }
            const QRect moldura = janela->geometry();
            SCOPED_TRACE(u"mínimo %1x%2"_s.arg(janela->minimumSizeHint().width()).arg(janela->minimumSizeHint().height())
                             .toStdString());
            EXPECT_TRUE(livre.contains(moldura.topLeft())) << "título fora: " << moldura.x() << "," << moldura.y();
            EXPECT_LE(moldura.right(), livre.right()) << moldura.width();
            EXPECT_LE(moldura.bottom(), livre.bottom()) << moldura.height();
            // every button the screen keeps in sight (those of a scrolling panel are reached by
            // scrolling it)
            for (QAbstractButton *botao : janela->widget()->findChildren<QAbstractButton *>()) {
                if (!botao->isVisible() || botao->text().isEmpty())
                    continue;
                bool rola = false;
                for (QWidget *w = botao->parentWidget(); w && w != janela; w = w->parentWidget())
                    rola = rola || qobject_cast<QAbstractScrollArea *>(w);
                if (rola)
                    continue;
                const QRect onde(botao->mapTo(area, QPoint(0, 0)), botao->size());
                EXPECT_TRUE(livre.contains(onde))
                    << botao->objectName().toStdString() << " \"" << botao->text().toStdString() << "\" em " << onde.x()
                    << "," << onde.y() << " " << onde.width() << "x" << onde.height();
            }
            SalvaTela(frmMenu, u"area_1366x768_"_s + (arvore ? u"arvore_"_s : u"classico_"_s) + nome);
            janela->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join(u", "_s).toStdString();
    LiberaObjetosAplicacao();
    SetModalRunner(nullptr);
    DefineTipoBanco(0);
    InicializaSessao();
}
