/*
 * Paints the sample labels of the colour legend with the CorSeparacao constants that also colour
 * the picking lines, so a changed constant shows in both places. ModoLegenda is read at every
 * show, which lets one dialog serve both modes. The factory registration and Legenda() share the
 * frmSepLeg pointer: whichever creates a dialog first fills it, and the destructor empties it
 * again.
 */
#include "shipping/ljfsepleg.h"
#include "ui_ljfsepleg.h"

#include "shell/ljfabricaformularios.h"
#include "shipping/ljfsepme.h"
#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

bool ModoLegenda = false;
TfrmSepLeg *frmSepLeg = nullptr;

namespace {

void Fonte(QLabel *rotulo, const QColor &cor)
{
    QPalette p = rotulo->palette();
    p.setColor(QPalette::WindowText, cor);
    rotulo->setPalette(p);
}

void Fundo(QLabel *rotulo, const QColor &cor)
{
    // The Window colour becomes visible only through autoFillBackground below; without it the
    // label would keep showing its parent's background.
    QPalette p = rotulo->palette();
    p.setColor(QPalette::Window, cor);
    p.setColor(QPalette::WindowText, CorSeparacao::Preto);
    rotulo->setPalette(p);
    rotulo->setAutoFillBackground(true);
}

}  // namespace

TfrmSepLeg::TfrmSepLeg(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmSepLeg)
{
    ui->setupUi(this);
    setObjectName(u"frmSepLeg"_s);
    // the colours the picking lines are drawn with
    Fonte(ui->lbContemNulo, CorSeparacao::Navy);
    Fonte(ui->lbContemMenor, CorSeparacao::Olive);
    Fonte(ui->lbContemIgual, CorSeparacao::Preto);
    Fundo(ui->lbNaoSeparado, palette().color(QPalette::Base));
    Fundo(ui->lbParcialmenteSeparado, CorSeparacao::AmareloInfo);
    Fundo(ui->lbSeparado, CorSeparacao::VerdeDinheiro);
    Fonte(ui->lbConferidoComErros, CorSeparacao::Vermelho);
    Fonte(ui->lbConferenciaIncompleta, CorSeparacao::Preto);
    Fundo(ui->lbNaoConferido, CorSeparacao::Creme);
    Fundo(ui->lbConferido, CorSeparacao::VerdeDinheiro);
    setFixedSize(size());
    connect(ui->btOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmSepLeg::~TfrmSepLeg()
{
    // A further dialog made by the factory is not the shared one, so its end must leave the
    // pointer alone.
    if (frmSepLeg == this)
        frmSepLeg = nullptr;
    delete ui;
}

void TfrmSepLeg::FormActivate()
{
    ui->pcLegenda->setCurrentWidget(ModoLegenda ? ui->Conferencia : ui->Default);
}

void TfrmSepLeg::showEvent(QShowEvent *event)
{
    FormActivate();
    QDialog::showEvent(event);
}

TfrmSepLeg &Legenda()
{
    // Made without a parent, so closing a window does not free it and later calls get the same
    // dialog.
    if (!frmSepLeg)
        frmSepLeg = new TfrmSepLeg;
    return *frmSepLeg;
}

void RegistraFormularioLegenda()
{
    RegistraFormulario(u"frmSepLeg"_s, [](QWidget *parent) {
        auto *legenda = new TfrmSepLeg(parent);
        if (!frmSepLeg)
            frmSepLeg = legenda;
        return legenda;
    });
}
