// The wait form shown while the program builds its windows at start-up: the product picture
// with the module's title and the version.
#pragma once
#include <QLabel>
#include <QWidget>

class QLabel;

class TfrmEspera : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEspera(QWidget *parent = nullptr);
    QLabel *lb_Titulo() const { return lbTitulo_; }
    QLabel *lb_Versao() const { return lbVersao_; }

private:
    QLabel *imagem_;
    QLabel *lbTitulo_;
    QLabel *lbVersao_;
};
extern TfrmEspera *frmEspera;
