// Frame "Saldos": per branch and sales nature, the quantity of one grade item committed to
// future deliveries in each active sub-stock, with its quantity in transit. Only reads.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class TfreSaldoNatureza;
}
class Query;

class TfreSaldoNatureza : public QWidget {
    Q_OBJECT
public:
    explicit TfreSaldoNatureza(QWidget *parent = nullptr);
    ~TfreSaldoNatureza() override;

    Query *qr_Item = nullptr;              // the item and its quantity in transit
    Query *qr_PrimeiraDimensao = nullptr;  // the item once per active sub-stock
    Query *qr_ConsultaFinal = nullptr;     // the committed quantities, composed per call

    // Builds and opens the committed-stock grid of the grade reference: every branch crossed
    // with every nature that has a future-delivery nature, the pairs with a positive quantity
    // in some active sub-stock (a column T_<code> each, "-" written "_").
    void CarregaSaldoNatureza(const QString &referencia);
    // Closes the three queries.
    void Fecha();
    // The grid's titles: "Filial", "Natureza" and each sub-stock's name.
    void TituloColunas();

private:
    Ui::TfreSaldoNatureza *ui;
    QStringList titulos_;
};
