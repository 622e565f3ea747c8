/*
 * Lets the user choose the printer that reports use. EscolheImpressora fills the dialog with the
 * numbered printer names, preselects the current one and runs it modally. On closing, the name is
 * cut out of the selected row's text and handed to the report module, provided it is still among
 * the installed printers. The list comes from Qt unless another source was set beforehand.
 */
#include "shipping/ljfselim.h"
#include "ui_ljfselim.h"

#include "platform/answerer.h"
#include "platform/report/output.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QListWidgetItem>
#include <QObject>
#include <QPalette>
#include <QPrinterInfo>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

std::function<QStringList()> &fonte()
{
    // Created on first use and shared by the setter and the reader; an empty function means that
    // Qt is asked.
    static std::function<QStringList()> f;
    return f;
}

}  // namespace

QStringList ImpressorasInstaladas()
{
    if (fonte())
        return fonte()();
    return QPrinterInfo::availablePrinterNames();
}

void DefineFonteImpressoras(std::function<QStringList()> f) { fonte() = std::move(f); }

QString ImpressoraPadrao()
{
    const QString atual = report::CurrentPrinter();
    // The text returned without a printer is a message for display. FormActivate compares it with
    // the names too, finds no match and keeps row 0.
    return atual.isEmpty() ? u"Nenhuma impressora Padrão foi detectada"_s : atual;
}

void DefineImpressoraPadrao(const QString &nome)
{
    // An unknown name is ignored and the current printer stays.
    if (ImpressorasInstaladas().contains(nome))
        report::SetCurrentPrinter(nome);
}

TfrmSelecaoImp::TfrmSelecaoImp(QWidget *parent) : QDialog(parent, Qt::Tool), ui(new Ui::TfrmSelecaoImp)
{
    ui->setupUi(this);
    setObjectName(u"frmSelecaoImp"_s);
    QPalette vermelho = ui->lbInstrucao->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    ui->lbInstrucao->setPalette(vermelho);
    connect(ui->lbImpressoras, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { lbImpressorasClick(item); });
    ui->lbImpressoras->installEventFilter(this);
}

TfrmSelecaoImp::~TfrmSelecaoImp() { delete ui; }

void TfrmSelecaoImp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // EscolheImpressora has already filled the list by now; the flag avoids a second fill.
    if (!ativado_)
        FormActivate();
}

void TfrmSelecaoImp::FormActivate()
{
    ativado_ = true;
    ui->lbImpressoras->clear();
    const QStringList impressoras = ImpressorasInstaladas();
    const QString padrao = ImpressoraPadrao();
    int escolhida = 0;
    for (int i = 0; i < impressoras.size(); ++i) {
        auto *item = new QListWidgetItem(u"%1 - %2"_s.arg(i + 1).arg(impressoras.at(i)), ui->lbImpressoras);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        if (impressoras.at(i) == padrao)
            escolhida = i;
    }
    if (!impressoras.isEmpty()) {
        ui->lbImpressoras->setCurrentRow(escolhida);
        lbImpressorasClick(ui->lbImpressoras->item(escolhida));
    }
    ui->lbImpressoras->setFocus();
}

void TfrmSelecaoImp::lbImpressorasClick(QListWidgetItem *item)
{
    for (int i = 0; i < ui->lbImpressoras->count(); ++i) {
        QListWidgetItem *outro = ui->lbImpressoras->item(i);
        // Ticks the given row and clears the others, so the check boxes act like radio buttons.
        outro->setCheckState(outro == item ? Qt::Checked : Qt::Unchecked);
    }
    ui->lbImpressoras->setCurrentItem(item);
}

bool TfrmSelecaoImp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lbImpressoras && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        // Enter in the list accepts the dialog, and returning true stops the key there.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSelecaoImp::done(int resultado)
{
    // Accepting and rejecting both pass through here, so the selected row is applied either way.
    if (QListWidgetItem *item = ui->lbImpressoras->currentItem()) {
        const QString texto = item->text();
        // The first dash is the one after the number: "2 - Sala-A" is cut at index 2 and gives
        // "Sala-A".
        const int traco = texto.indexOf(u'-');
        DefineImpressoraPadrao(texto.mid(traco + 1).trimmed());
    }
    QDialog::done(resultado);
}

void EscolheImpressora(QWidget *dono)
{
    TfrmSelecaoImp dialogo(dono);
    dialogo.FormActivate();
    ExecModal(dialogo);
}
