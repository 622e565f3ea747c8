#include "shell/ljfprinc_menus.h"

#include "shell/ljfprinc.h"

#include <QMenu>

TMenusPrincipal::TMenusPrincipal(TfrmMenu *menu) : QObject(menu), menu_(menu) {}
TMenusPrincipal::~TMenusPrincipal() = default;

void TMenusPrincipal::AplicaTema(bool) {}
bool TMenusPrincipal::TemaClaro() const { return false; }
void TMenusPrincipal::CarregaLayoutMenu() {}
void TMenusPrincipal::AlternaLayout() {}
void TMenusPrincipal::AplicaLayout() {}
bool TMenusPrincipal::LayoutNovo() const { return false; }
void TMenusPrincipal::SalvaPreferenciasMenu() {}
void TMenusPrincipal::AplicaPermissoes() {}
void TMenusPrincipal::MontaMenuArvore() {}
bool TMenusPrincipal::CarregaImagemFundo(const QString &) { return false; }
QMenu *TMenusPrincipal::MenuItemConsultas() const { return nullptr; }
QMenu *TMenusPrincipal::Consulta1() const { return nullptr; }
QMenu *TMenusPrincipal::Ajuda2() const { return nullptr; }
