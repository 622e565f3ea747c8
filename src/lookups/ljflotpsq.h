// The lot frame: the active lots of one grade item with their total balance, and the balance
// of the current lot by branch and sub-stock. The grade-item lookup shows it in its lot panel.
#pragma once
#include <QCheckBox>
#include <QString>
#include <QWidget>

class Connection;
class DBGrid;
class QCheckBox;
class Query;

class TfreLotes : public QWidget {
    Q_OBJECT
public:
    explicit TfreLotes(QWidget *parent = nullptr);
    TfreLotes(Connection &connection, QWidget *parent = nullptr);

    // Loads the lots of the grade item and the balances of the first shown lot. A database
    // error shows "Não foi possível abrir a consulta. Erro: " and the message, then aborts
    // (EAbort) the caller's handler.
    void CarregaLotes(const QString &filmat, const QString &codmat, const QString &codcor, const QString &codtam);

    Query &qr_Lote() const { return *lote_; }
    Query &qr_SaldoLote() const { return *saldo_; }
    DBGrid *GridLotes() const { return gridLotes_; }
    DBGrid *GridSaldo() const { return gridSaldo_; }
    QCheckBox *ck_SomenteSaldoPositivo() const { return ckSaldo_; }

private:
    void AplicaFiltro();
    void CarregaSaldo();
    template <typename F>
    void Protegido(F &&passo);

    Query *lote_, *saldo_;
    DBGrid *gridLotes_, *gridSaldo_;
    QCheckBox *ckSaldo_;
};
