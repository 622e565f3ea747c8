// "Pesquisa recepcao de produtos": finds stored goods receipts by period and supplier and hands
// the chosen one back to the receiving screen's search; also reads a receipt's invoice key.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QWidget>

class Connection;
class DBGrid;
class Query;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QLabel;
class QPushButton;

// The lookup's queries: the receipts found and the supplier's name.
class TdmAchaRecProduto : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaRecProduto(QObject *parent = nullptr);
    explicit TdmAchaRecProduto(Connection &connection, QObject *parent = nullptr);
    Connection &Conexao();

    Query *qrDin_Recepcao;   // CODFIL, NUMNOT, SEQUEN, NOMCLI, ULTNOM, APEUSU of the receipts found
    Query *Fornecedor;       // NOMCLI of a supplier
    Query *qrChave;          // one receipt by CODFIL and SEQUEN

    // Receipts of the period (whole days) and, when filfor and codfor are given, of that supplier.
    // The statement text is the same for every search.
    void Pesquisa(const QDate &inicio, const QDate &fim, const QString &filfor, const QString &codfor);
    static QString TextoPesquisa();

private:
    Connection *db_ = nullptr;
};

class TfrmAchaRecProduto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAchaRecProduto(QWidget *parent = nullptr, TdmAchaRecProduto *dados = nullptr);
    ~TfrmAchaRecProduto() override;

    TdmAchaRecProduto &Dados() const { return *dm_; }
    // True at once when the pair names a stored receipt; otherwise the dialog: true with the
    // chosen receipt's branch and number.
    bool LocalizaRecepcao(QString &codfil, QString &sequen);
    // The receipt's supplier invoice key; false when an input is blank or no receipt exists.
    bool ObtemChaveRecepcao(const QString &codfil, const QString &sequen, QString &filfor, QString &codfor,
                            QString &codser, QString &subser, QString &numnot);

    void btPesquisarClick();
    void btOkClick();
    // The choice of the current row (empty when none).
    const QString &FilialEscolhida() const { return codfil_; }
    const QString &ReceitaEscolhida() const { return sequen_; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void changeEvent(QEvent *evento) override;
    void done(int r) override;

private:
    void fornecedorSaida();
    void mostraNomeFornecedor();
    void tomaEscolha();

    TdmAchaRecProduto *dm_;
    QString codfil_, sequen_;
    QDateEdit *dtInicial, *dtFinal;
    QCheckBox *chkCodigo;
    QComboBox *cbFilial;
    QLineEdit *edCodigo;
    QLabel *lbNome;
    QPushButton *btPesquisar, *btOk, *btCancela;
    DBGrid *gdRecepcao;
};

extern TfrmAchaRecProduto *frmAchaRecProduto;
extern TdmAchaRecProduto *dmAchaRecProduto;
