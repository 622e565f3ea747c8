// The stock columns of the load distribution's item query against the real server: the sums
// over the stock rows of the item's grade item in the item's branch, one row per item however
// many stock rows there are, and no row for an item whose branch has none.
#include "logistica_teste.h"

#include "logistics/ljdlogen.h"
#include <QString>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Estoque {
    bool listado = false;
    int linhas = 0;
    double qtdest = 0, reserv = 0;
};

// The stock figures of an item (trimmed number) in the item query, and how many rows it has.
Estoque EstoqueDoItem(TdmLogisticaEntrega &dm, const QString &item)
{
    Estoque e;
    Query &q = *dm.qr_Montagem;
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.FieldByName(u"SEQUEN"_s).AsString().trimmed() != item)
            continue;
        e.listado = true;
        ++e.linhas;
        e.qtdest = q.FieldByName(u"QTDEST"_s).AsFloat();
        e.reserv = q.FieldByName(u"RESERV"_s).AsFloat();
    }
    return e;
}

} // namespace

TEST(DadosLogisticaEstoque, TheStockSumsTheRowsOfTheItemsBranchAndAnItemWithoutAnyIsNotListed)
{
    std::unique_ptr<DatabaseSuite> suite(logistica::NovaLoja(u"logistica_estoque"_s));
    logistica::Estacao estacao;
    // a third stock row of the sofa in branch 001 (besides 5 + 2, reserved 1 + 1)
    suite->Exec(u"INSERT INTO td_mul (codtab, desmul, mulati) VALUES (2, 'AVARIAS', 'T');"
                u" UPDATE tt_sal SET qtdest = 4, reserv = 3 WHERE codfil = '001' AND codmat = '  301' AND codmul = 2"_s);
    TdmLogisticaEntrega dm;
    dm.Conecta();

    struct Caso {
        const char *item;
        const char *porque;
        bool listado;
        double qtdest, reserv;
    };
    const auto confere = [&](std::initializer_list<Caso> casos) {
        dm.AbreDados(u"001"_s);
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.item) + " " + c.porque);
            const Estoque e = EstoqueDoItem(dm, QLatin1String(c.item));
            ASSERT_EQ(e.listado, c.listado);
            if (!c.listado)
                continue;
            EXPECT_EQ(e.linhas, 1);
            EXPECT_DOUBLE_EQ(e.qtdest, c.qtdest);
            EXPECT_DOUBLE_EQ(e.reserv, c.reserv);
        }
    };
    confere({
        {"101", "sofa in 001: three stock rows", true, 5 + 2 + 4, 1 + 1 + 3},
        {"102", "table in 001, on a load: one row with stock, one empty", true, 9, 0},
        {"111", "table in 001 of a sale", true, 9, 0},
        {"110", "sofa in 002: only that branch's rows", true, 3, 0},
    });

    // the sofa's stock rows of branch 002 gone: its item there is not listed, the others stay
    suite->Exec(u"DELETE FROM tt_sal WHERE codfil = '002' AND codmat = '  301'"_s);
    confere({
        {"110", "sofa in 002 without stock rows", false, 0, 0},
        {"101", "sofa in 001", true, 11, 5},
    });
}
