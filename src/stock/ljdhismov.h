// The movement history's data: one grade item's stock movements in one branch and sub-stock
// over a period, with the balance before and after each one. The balance before the first
// movement comes from the day summaries (SaldoDaFilial); the running balance is worked out
// here over the rows in the order they are listed and kept in memory only: nothing is written.
#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class Connection;
class Query;
class TLOJARAUpdateSQL;

// The three orders of the list ("Data", "Natureza e Data", "Quantidade e Data").
enum class OrdemHistorico { Data = 0, NaturezaData = 1, QuantidadeData = 2 };

// What the search asks for: the item (from LocalizaGrade), the branch, the sub-stock, the
// period (whole days) and the order.
struct CriteriosHistorico {
    QString filmat;
    QString codmat;
    int codcor = 0;
    int codtam = 0;
    QString codfil;
    QString codmul;
    QDate inicio;
    QDate fim;
    OrdemHistorico ordem = OrdemHistorico::Data;
};

class TDmHisMov : public QObject {
    Q_OBJECT
public:
    // The queries on the given connection; without one, on the shared database ("Geral").
    explicit TDmHisMov(QObject *parent = nullptr);
    TDmHisMov(Connection &connection, QObject *parent);

    Query *LocalizaGrade = nullptr;   // the item of a grade reference, with its product data
    Query *qrDin_Estoque = nullptr;   // the movements, composed at each search
    Query *TRMOV = nullptr;           // the opening balance, composed at each search
    Query *qrKit = nullptr;           // the components of a kit (a row: the reference is a kit)
    Query *Filial = nullptr;          // the company name for the print

    // Opens LocalizaGrade on the reference (bound); true when it names an item.
    bool AbreGrade(const QString &referencia);
    // True when the grade reference is a kit.
    bool EhKit(const QString &referencia);
    // The movements of the criteria, their opening balance and the running balance: opens
    // TRMOV, the balance at the end of the day before the earliest movement of the period,
    // then qrDin_Estoque, whose SALANT/SALATU are worked out as its rows are read, in the
    // listed order, cancelled rows and rows that move no stock leaving the balance as it was
    // (one in-memory row dated the end day when nothing moved). Returns the opening balance.
    double Pesquisa(const CriteriosHistorico &criterios);
    // The SQL text of the movements for the criteria (values bound as :FILMAT, :CODMAT,
    // :CODCOR, :CODTAM, :CODFIL, :CODMUL).
    static QStringList TextoMovimentos(const CriteriosHistorico &criterios);
    // The SQL text of the opening balance (the same values, and :FIM, the end day).
    static QStringList TextoSaldoAnterior(const CriteriosHistorico &criterios);
    // Closes the result and the opening balance.
    void Fecha();

private:
    void Cria(Connection *connection);
    // The shared database for queries made before it existed.
    void Conecta();
    TLOJARAUpdateSQL *upd_ = nullptr;
    // The running balance in ten-thousandths while qrDin_Estoque's rows are read.
    qint64 saldo_ = 0;
    bool lendo_ = false;
};

// The data module the start-up creates ("DmHisMov"); null until then.
extern TDmHisMov *DmHisMov;
