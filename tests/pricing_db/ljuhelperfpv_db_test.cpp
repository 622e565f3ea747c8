// The suggested psychological price of a recalculated work row, asked of the server's
// PRECOPSICOLOGICO with the price as text, whatever the machine's language.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "pricing/linhafpv.h"
#include "pricing/ljuhelperfpv.h"
#include "support/testdb.h"

#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>


// Runs the price recalculation against a test database with the psychological price switched on,
// and checks the text bound to the PRECOV parameter, the suggestion stored in PRESUG and the state
// left behind. The configuration query is opened once and the price query only prepared; both
// reach THelperFPV::Recalcula through an FpvContext, which fills the parameter and runs the price
// query. The second test swaps in a failing query and compares the row before and after.
TEST(HelperFPVServidor, PsychologicalPriceAskedWithTheTextParameter)
{
    DatabaseSuite suite(QStringLiteral("prepsi"));
    suite.Exec(QStringLiteral("UPDATE tt_cfg SET pre_psi_utiliza = 'T'"));
    Query cfg(&suite.Db());
    cfg.SQL().Add(QStringLiteral("SELECT PRE_PSI_UTILIZA FROM TT_CFG"));
    cfg.Open();
    Query prePsi(&suite.Db());
    prePsi.SQL().Assign(kSqlPrecoPsicologico);

    // In the last case the profit is a share of the price, not of the cost: 10 / (1 - 0.20) =
    // 12.5, sent padded to four decimals.
    struct Caso {
        const char *descricao;
        linhafpv::Valores linha;
        quint8 modo, saidas;
        const char *texto;     // the price as the server receives it
        double sugerido;
    };
    // Prices above 999 would carry a group separator in a Brazilian number, "1.234,5678".
    const Caso casos[] = {
        {"a typed price", {{"CUSAQS", 1000}, {"EDPRECAL", 1234.5678}}, 0, 6, "1234.5678", 1234.90},
        {"the multiplied price: R4(1234.5678 x 1.1) = 1358.0246",
         {{"CUSAQS", 1000}, {"EDPRECAL", 1234.5678}, {"MULTIP", 1.1}}, 0, 6, "1358.0246", 1358.90},
        {"a price from the profit: 10 / 0.8 = 12.5", {{"CUSAQS", 10}, {"EDPERLUC", 20}}, 1, 5, "12.5000", 12.90},
    };
    // Holds the default locale in force before the loop replaces it for the whole process.
    const QLocale antes;
    for (const QLocale &idioma : {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::English)}) {
        QLocale::setDefault(idioma);
        for (const Caso &caso : casos) {
            SCOPED_TRACE(idioma.name().toStdString() + ": " + caso.descricao);
            auto q = linhafpv::CriaLinhas();
            FpvContext ctx;
            ctx.Itens = q.get();
            ctx.Cfg = &cfg;
            ctx.PrePsi = &prePsi;
            linhafpv::Adiciona(*q, caso.linha);
            q->Edit();
            q->FieldByName(QStringLiteral("PREPSI")).SetAsString(QStringLiteral("T"));
            ASSERT_TRUE(THelperFPV::Recalcula(ctx, caso.modo, caso.saidas));
            const QVariant enviado = prePsi.ParamByName(QStringLiteral("PRECOV")).Value();
            // The type needs its own check: a double 1234.5678 would also convert to the text
            // "1234.5678".
            EXPECT_EQ(enviado.typeId(), QMetaType::QString);
            EXPECT_EQ(enviado.toString(), QString::fromLatin1(caso.texto));
            EXPECT_DOUBLE_EQ(linhafpv::Num(*q, "PRESUG"), caso.sugerido);
            EXPECT_TRUE(q->FieldByName(QStringLiteral("PRESUG")).ReadOnly());
            // The same query object serves all six runs, so each call has to leave it closed.
            EXPECT_FALSE(prePsi.Active());
        }
    }
    QLocale::setDefault(antes);
}

// An error of the psychological-price query reaches the caller, and the row keeps its values.
TEST(HelperFPVServidor, AFailingSuggestionLeavesTheRowAsItWas)
{
    DatabaseSuite suite(QStringLiteral("prepsi_erro"));
    suite.Exec(QStringLiteral("UPDATE tt_cfg SET pre_psi_utiliza = 'T'"));
    Query cfg(&suite.Db());
    cfg.SQL().Add(QStringLiteral("SELECT PRE_PSI_UTILIZA FROM TT_CFG"));
    cfg.Open();
    Query prePsi(&suite.Db());
    // The parameter and the PRESUG column keep their names, so only the function call differs and
    // the error comes from the server.
    prePsi.SQL().Assign({QStringLiteral("SELECT CAST(PRECOPSICOLOGICO_AUSENTE(:PRECOV) AS FLOAT) AS PRESUG"),
                         QStringLiteral("FROM DUAL")});
    auto q = linhafpv::CriaLinhas();
    FpvContext ctx;
    ctx.Itens = q.get();
    ctx.Cfg = &cfg;
    ctx.PrePsi = &prePsi;
    linhafpv::Adiciona(*q, {{"CUSAQS", 10}, {"EDPERLUC", 20}, {"PREPSI", QStringLiteral("T")}});
    const QVariantList antes = linhafpv::Linha(*q);
    // Cost 10 with profit 20 would give a price of 12.5, so a partly stored result would show in
    // the comparison below.
    EXPECT_THROW(THelperFPV::Recalcula(ctx, 1, 5), EDatabaseError);
    EXPECT_EQ(linhafpv::Linha(*q), antes);
    EXPECT_FALSE(q->Editing());
}
