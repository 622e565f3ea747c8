/*
 * Builds the folder dialog and runs it for callers that need a path. Each change of folder,
 * whether it comes from the drive list, an activated list item or the starting path, goes through
 * DefineDiretorio, which keeps diretorio_, the folder list and the label in step.
 * SelecionaDiretorio sets the starting point, shows the dialog and hands diretorio_ back on OK.
 */
#include "shell/ljflcdir.h"

#include "foundation/ljufnger_grade.h"
#include "platform/answerer.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QString>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmDir::TfrmDir(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmDir"_s);
    setWindowTitle(u"Localiza Diretório"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ComboDrive_ = new QComboBox(this);
    ComboDrive_->setObjectName(u"ComboDrive"_s);
    for (const QFileInfo &drive : QDir::drives())
        ComboDrive_->addItem(drive.absoluteFilePath());
    ListaDir_ = new QListWidget(this);
    ListaDir_->setObjectName(u"ListaDir"_s);
    Label1_ = new QLabel(this);
    Label1_->setObjectName(u"Label1"_s);
    btnOK_ = new QToolButton(this);
    btnOK_->setObjectName(u"btnOK"_s);
    btnOK_->setText(u"O&K"_s);
    btnSai_ = new QToolButton(this);
    btnSai_->setObjectName(u"btnSai"_s);
    btnSai_->setText(u"&Sai"_s);
    for (QToolButton *b : {btnOK_, btnSai_})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CarregaGlyphBotao(btnOK_, 50, 16);
    CarregaGlyphBotao(btnSai_, 71, 16);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ComboDrive_);
    layout->addWidget(ListaDir_, 1);
    layout->addWidget(Label1_);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK_);
    botoes->addWidget(btnSai_);
    layout->addLayout(botoes);
    resize(360, 320);

    connect(btnOK_, &QToolButton::clicked, this, &QDialog::accept);
    connect(btnSai_, &QToolButton::clicked, this, &QDialog::reject);
    connect(ListaDir_, &QListWidget::itemActivated, this, &TfrmDir::AbreItem);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // DefineDrive can move the drive list without reloading the folders.
    connect(ComboDrive_, &QComboBox::activated, this, [this](int i) { DefineDiretorio(ComboDrive_->itemText(i)); });
}

bool TfrmDir::DefineDiretorio(const QString &pasta)
{
    const QFileInfo info(pasta);
    if (pasta.trimmed().isEmpty() || !info.isDir())
        return false;
    // cleanPath folds the ".." that AbreItem appends: activating it in C:/Dados/Notas passes
    // C:/Dados/Notas/.. and stores C:/Dados.
    diretorio_ = QDir::cleanPath(info.absoluteFilePath());
    ListaDir_->clear();
    QDir dir(diretorio_);
    if (!dir.isRoot())
        ListaDir_->addItem(u".."_s);
    ListaDir_->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    Label1_->setText(diretorio_);
    return true;
}

void TfrmDir::DefineDrive(const QString &letra)
{
    const QString inicio = letra.left(1);
    for (int i = 0; i < ComboDrive_->count(); ++i)
        if (!inicio.trimmed().isEmpty() && ComboDrive_->itemText(i).startsWith(inicio, Qt::CaseInsensitive)) {
            ComboDrive_->setCurrentIndex(i);
            return;
        }
    ComboDrive_->setCurrentIndex(-1);
}

void TfrmDir::AbreItem(QListWidgetItem *item)
{
    if (item)
        DefineDiretorio(QDir(diretorio_).filePath(item->text()));
}

bool SelecionaDiretorio(QString &pasta)
{
    TfrmDir dialogo(QApplication::activeWindow());
    pasta = pasta.trimmed();
    dialogo.DefineDrive(pasta.isEmpty() ? u" "_s : pasta.left(1));
    // An empty or vanished start folder falls back to the program's own folder. The drive list is
    // then set again, because the first call used the path that was refused.
    if (!dialogo.DefineDiretorio(pasta)) {
        const QString programa = QCoreApplication::applicationDirPath();
        dialogo.DefineDiretorio(programa);
        dialogo.DefineDrive(programa.left(1));
    }
    // After a cancel the caller's string still holds its own path, though already without its
    // outer blanks, as it was trimmed above.
    if (ExecModal(dialogo) != QDialog::Accepted)
        return false;
    pasta = dialogo.Diretorio();
    return true;
}
