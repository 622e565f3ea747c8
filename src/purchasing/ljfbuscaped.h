// "Pesquisa de Pedidos": lists the items of the supplier's purchase orders (all of them or
// those of the orders typed) and adds them to the open receipt as lines to be counted.
#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

class DBGrid;
class QCheckBox;
class QLabel;
class QPushButton;
class TdmRecProduto;

class TfrmBuscaPedidos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBuscaPedidos(QWidget *parent = nullptr);
    ~TfrmBuscaPedidos() override;

    // The receipt's data and how a line is filled (the receiving screen's ResolveItem).
    TdmRecProduto *Dados = nullptr;
    std::function<bool(const QString &codigo, const QString &textoBusca)> ResolveItem;
    // What the receipt's grid does once lines were added.
    std::function<void()> AposConfirmar;

    // Keeps the supplier and shows the dialog modally.
    int AbreForm(const QString &codfor, const QString &filfor);
    // Keeps the supplier and prepares the dialog as showing does (panel and typed orders
    // emptied, result closed, "C&onfirma" off).
    void PreparaPara(const QString &codfor, const QString &filfor);

    void btPesquisaClick();
    void btConfirmaClick();
    // The section of the settings file: "_frmBuscaPedidos" followed by the user's nickname.
    static QString Secao();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void done(int r) override;

private:
    QString filfor_, codfor_;
    QString autorizados_ = QStringLiteral("T");
    DBGrid *gdPedidos, *gdItens;
    QCheckBox *chkTodos, *chkAutorizados;
    QLabel *pnMensagem;
    QPushButton *btPesquisa, *btConfirma, *btCancela;
};

extern TfrmBuscaPedidos *frmBuscaPedidos;
