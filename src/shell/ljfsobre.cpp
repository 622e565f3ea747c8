/*
 * Builds a frameless 460 by 260 window with all its labels in the constructor and fills in the
 * title and version texts at each showing. The maker's name and web address are read from the
 * settings once, at construction, with a default for a missing key. Mouse releases on the two
 * link-like labels come through the event filter, which opens the address or closes the window.
 * Without a title bar, Esc and the "aqui" label are the ways out it offers.
 */
#include "shell/ljfsobre.h"

#include "foundation/ljuversao.h"
#include "shell/ljfprinc_sessao.h"

#include <QColor>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSettings>
#include <QShowEvent>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Holds the replacement opener for the whole process; while it is empty, lb_LinkClick falls back
// to the desktop's own URL handler.
std::function<void(const QString &)> &abreEndereco()
{
    static std::function<void(const QString &)> abre;
    return abre;
}

QLabel *rotulo(QWidget *parent, const QString &nome, const QString &texto, const QRect &lugar)
{
    QLabel *l = new QLabel(texto, parent);
    l->setObjectName(nome);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setGeometry(lugar);
    return l;
}
} // namespace

QString NomeFabricante()
{
    return ConfiguracaoPrograma()->value(u"Sobre/Fabricante"_s, u"Lojara Sistemas"_s).toString();
}

QString SiteFabricante()
{
    return ConfiguracaoPrograma()->value(u"Sobre/Site"_s, u"https://lojara.example"_s).toString();
}

void TfrmSobre::DefineAbreEndereco(std::function<void(const QString &)> abre) { abreEndereco() = std::move(abre); }

TfrmSobre::TfrmSobre(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(u"frmSobre"_s);
    setFixedSize(460, 260);
    // The inner block ends the painter before the pixmap is handed to Image1, since a pixmap must
    // not be copied while it is still being painted on.
    QPixmap fundo(460, 260);
    {
        QPainter p(&fundo);
        QLinearGradient g(0, 0, 0, 260);
        g.setColorAt(0, QColor(0xde, 0xeb, 0xf7));
        g.setColorAt(1, QColor(0x9d, 0xc3, 0xe6));
        p.fillRect(fundo.rect(), g);
    }
    // Created first so that it lies at the bottom: sibling widgets stack in creation order, and
    // the labels with translucent backgrounds show the gradient through.
    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setPixmap(fundo);
    Image1->setGeometry(0, 0, 460, 260);
    ProductName = rotulo(this, u"ProductName"_s, NomeFabricante(), {20, 16, 420, 24});
    lbSistema = rotulo(this, u"lbSistema"_s, QString(), {20, 48, 420, 28});
    QFont grande = lbSistema->font();
    grande.setPointSize(grande.pointSize() + 6);
    grande.setBold(true);
    lbSistema->setFont(grande);
    Version = rotulo(this, u"Version"_s, QString(), {20, 84, 420, 20});
    Comments = rotulo(this, u"Comments"_s, u"é um sistema para Automação Comercial"_s, {20, 110, 420, 20});
    Label1 = rotulo(this, u"Label1"_s, u"Visite a nossa página: "_s, {20, 160, 150, 20});
    lb_Link = rotulo(this, u"lb_Link"_s, SiteFabricante(), {170, 160, 270, 20});
    lb_Link->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    lb_Link->setCursor(Qt::PointingHandCursor);
    Label2 = rotulo(this, u"Label2"_s, u"Clique         para sair ou pressione a tecla Esc."_s, {20, 220, 420, 20});
    // Sits over the run of spaces left in Label2's text, starting where "Clique " ends in the
    // current font. A change to that wording or font must keep the gap wide enough.
    lb_Aqui = rotulo(this, u"lb_Aqui"_s, u"aqui"_s, {20 + Label2->fontMetrics().horizontalAdvance(u"Clique "_s), 220, 40, 20});
    lb_Aqui->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    lb_Aqui->setCursor(Qt::PointingHandCursor);
    lb_Link->installEventFilter(this);
    lb_Aqui->installEventFilter(this);
}

void TfrmSobre::FormShow()
{
    setWindowTitle(u"Sobre o "_s + TituloSistema);
    lbSistema->setText(u"O \""_s + QString(TituloSistema).replace(u"&"_s, u"&&"_s) + u"\""_s);
    Version->setText(u"Versão: "_s + TagVersao);
}

void TfrmSobre::lb_LinkClick()
{
    // Opens the text on display, so the address shown and the address visited cannot differ.
    const QString endereco = lb_Link->text();
    if (abreEndereco())
        abreEndereco()(endereco);
    else
        QDesktopServices::openUrl(QUrl(endereco));
}

void TfrmSobre::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmSobre::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmSobre::eventFilter(QObject *watched, QEvent *event)
{
    // QLabel has no click signal, so the release counts as the click; returning true keeps the
    // event from the label.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lb_Link) {
            lb_LinkClick();
            return true;
        }
        if (watched == lb_Aqui) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
