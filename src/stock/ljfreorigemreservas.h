// Frame listing the documents that hold a reservation of one grade item: reserving DAV
// items and sale items still pending, after the configured cut-off day. Only reads.
#pragma once
#include <QString>
#include <QWidget>

namespace Ui {
class TfreOrigemReservas;
}
class Query;

class TfreOrigemReservas : public QWidget {
    Q_OBJECT
public:
    explicit TfreOrigemReservas(QWidget *parent = nullptr);
    ~TfreOrigemReservas() override;

    Query *qr_Consulta = nullptr;

    // Opens the reservations of the item. On a database error: "Não foi possível abrir a
    // consulta. Erro: " with the error, then a silent abort (EAbort) of the caller's action.
    void CarregaOrigemReservas(const QString &filmat, const QString &codmat, const QString &codcor,
                               const QString &codtam);

private:
    Ui::TfreOrigemReservas *ui;
};
