/*
 * Builds a frameless splash window: a drawn picture as background, with the title and version
 * labels laid over it. Everything happens in the constructor, which ends by centring the window on
 * the primary screen.
 */
#include "shell/ljfesper.h"

#include "foundation/ljuversao.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmEspera *frmEspera = nullptr;

namespace {
// The product picture: a gradient with the product's name.
QPixmap imagemProduto()
{
    // A new QPixmap has undefined content, so the gradient has to cover the whole rectangle before
    // the text is drawn.
    QPixmap imagem(500, 235);
    QPainter p(&imagem);
    QLinearGradient fundo(0, 0, 500, 235);
    fundo.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    fundo.setColorAt(1, QColor(0x5b, 0x9b, 0xd5));
    p.fillRect(imagem.rect(), fundo);
    p.setPen(Qt::white);
    QFont fonte = p.font();
    fonte.setPointSize(28);
    fonte.setBold(true);
    p.setFont(fonte);
    p.drawText(QRect(24, 40, 460, 60), Qt::AlignLeft | Qt::AlignVCenter, NomeSistema.left(6));
    return imagem;
}
} // namespace

TfrmEspera::TfrmEspera(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
{
    setObjectName(u"frmEspera"_s);
    setFixedSize(502, 235);
    imagem_ = new QLabel(this);
    imagem_->setObjectName(u"Image1"_s);
    imagem_->setPixmap(imagemProduto());
    imagem_->setGeometry(0, 0, 500, 235);

    lbTitulo_ = new QLabel(this);
    lbTitulo_->setObjectName(u"lb_Titulo"_s);
    // "&" doubled, so the label does not read it as a shortcut marker
    lbTitulo_->setText(QString(TituloModulo).replace(u"&"_s, u"&&"_s));
    lbTitulo_->setStyleSheet(u"color: white; font-size: 20pt;"_s);
    lbTitulo_->setGeometry(24, 110, 460, 40);

    lbVersao_ = new QLabel(TagVersao, this);
    lbVersao_->setObjectName(u"lb_Versao"_s);
    lbVersao_->setStyleSheet(u"color: white;"_s);
    lbVersao_->setGeometry(24, 190, 460, 24);

    imagem_->setVisible(true);
    // The picture goes to the bottom of the stacking order; above the labels it would hide them.
    imagem_->lower();
    // The size must be fixed by now, since rect() gives the offset: on a 1920x1080 screen at the
    // origin, (959, 539) minus (250, 117) puts the corner at (709, 422). Without a screen the
    // position stays untouched.
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->geometry().center() - rect().center());
    if (!frmEspera)
        frmEspera = this;
}
