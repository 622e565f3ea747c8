// The whole program on the demo store, the manager of the head office logged in: every
// subsystem's screens registered, the start-up's objects created and the main window shown on a
// 1366 x 768 screen. For the tests that go through every screen.
#pragma once
#include "support/paths.h"

#include "documents/documents_forms.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljusegurdll.h"
#include "logistics/logistics_forms.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "pricing/ljfatuifc.h"
#include "pricing/pricing_forms.h"
#include "products/products_forms.h"
#include "purchasing/purchasing_forms.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljinicio.h"
#include "shipping/shipping_forms.h"
#include "stock/stock_forms.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The demo store in a database of the name given, the program started on it; each object of the
// start-up is handed to the callback as it is created.
inline void AbreProgramaNaLojaDemo(std::unique_ptr<DatabaseSuite> &suite, const QString &nome,
                                   const std::function<void(const EntradaInicio &, QObject *)> &aoCriar)
{
    suite = std::make_unique<DatabaseSuite>(nome);
    const QDir demo(testpaths::SourceDir() + QStringLiteral("/db/demo"));
    const auto papeis = testdb::lockClusterRoles();   // the demo's logins are the cluster's
    for (const QString &arquivo : demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        suite->Exec(LeArquivoProjeto(QStringLiteral("db/demo/") + arquivo));
    SigningPassPhrases frases;
    for (int i = 0; i < SigningPassPhrases::kKeyTypes; ++i)
        frases.phrases[std::size_t(i)] = QStringLiteral("frase de teste %1").arg(i);
    SetSigningPassPhrases(frases);
    RegistraFormulariosShell();
    RegistraFormulariosLocalizadores();
    RegisterShippingForms();
    RegisterLogisticsForms();
    RegisterDocumentsForms();
    RegisterStockForms();
    RegisterProductsForms();
    RegisterPricingForms();
    RegisterPurchasingForms();
    InicializaSessao();
    DefineTipoBanco(1);
    TipoBancoLogin = 1;
    UsuarioApelido = QStringLiteral("GERENTE");
    UsuarioCodigo = QStringLiteral("     2");
    UsuarioFilial = FilialTrabalho = FilialInstalacao = QStringLiteral("001");
    PermissoesSessao.fill(true, NumeroPermissoes);
    SessaoAberta = true;
    // the demo's queued supplier-tax changes worked off, as the purchase order screen would
    // before it shows
    {
        TfrmAtualizaIFC fila;
        fila.ProcessaFila();
        ASSERT_EQ(fila.Estado(), 'S');
    }
    CriaObjetosInicio(false, aoCriar);
    ASSERT_NE(frmMenu, nullptr);
    // the manager is logged in already: the first activation has no login to show
    LoginPendente = false;
    frmMenu->DefineEncerramento([] {});
    // the main window on a 1366 x 768 screen
    frmMenu->setWindowState(Qt::WindowNoState);
    frmMenu->resize(1366, 768);
    frmMenu->show();
    QApplication::processEvents();
}

// The screen of that name opened as the menu opens it: its window in the main window's work area,
// or null, a failure recorded, when it did not open as one.
inline QMdiSubWindow *AbreTelaNaArea(const QString &nome)
{
    try {
        frmMenu->AbreTela(nome);
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
        return nullptr;
    }
    QApplication::processEvents();
    QMdiSubWindow *janela = frmMenu->AreaTrabalho()->activeSubWindow();
    if (!janela || !janela->widget() || janela->widget()->objectName().compare(nome, Qt::CaseInsensitive) != 0) {
        ADD_FAILURE() << "não abriu como janela da área de trabalho";
        return nullptr;
    }
    return janela;
}

// The program's objects released and the session as a test found it.
inline void FechaPrograma()
{
    LiberaObjetosAplicacao();
    SetModalRunner(nullptr);
    DefineTipoBanco(0);
    InicializaSessao();
}
