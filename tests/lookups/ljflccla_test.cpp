// The classification and similar-items lookups offscreen on the demo classifications and
// similar grade items: the direct hit, the var parameters always rewritten, the upper-case
// contains filters, deactivated rows never listed, Esc closing a result first and any close
// taking the current row.
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljdlccla.h"
#include "lookups/ljdlcsim.h"
#include "lookups/ljflccla.h"
#include "lookups/ljflcsim.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

// The suite database is loaded once and shared, while the data modules, dialogs, message recorder
// and counter are new for each test, so typed filters and counts never pass from one test to the
// next.
class AchaClaSimTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"acha_cla_sim"_s);
        for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_parceiros.sql",
                                    "db/demo/121_compras.sql", "db/demo/122_classificacoes_similares_lotes.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        dmCla = new Tdmlccla(suite->Geral());
        cla = new Tfrmlccla;
        dmSim = new TdmAchaSimilar(suite->Geral());
        sim = new TFrmAchaSimilar;
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it is removed before anything it points to is
        // deleted. Each dialog then goes before the data module it was built after.
        SetModalRunner(nullptr);
        delete sim;
        delete dmSim;
        delete cla;
        delete dmCla;
        DefineTipoBanco(0);
    }
    // Runs acao while the dialog shows; the dialog's own close decides the result.
    void AoMostrar(std::function<void(QDialog &)> acao)
    {
        // Stands in for the modal loop: acao runs to its end between show and hide. It is captured
        // by value because the runner is called later, after AoMostrar has returned.
        SetModalRunner([this, acao](QDialog &d) {
            ++mostrado;
            // The same dialog object is shown several times in a test, so the result is reset
            // here; otherwise an earlier accept could be returned by a showing that chose nothing.
            d.setResult(QDialog::Rejected);
            d.show();
            acao(d);
            d.hide();
            return d.result();
        });
    }
    // Both edits are written on each call, so an empty argument also clears what the previous case
    // typed in the same dialog.
    void Pesquisa(const QString &descricao, const QString &codext)
    {
        cla->findChild<QLineEdit *>(u"ed_descla"_s)->setText(descricao);
        cla->findChild<QLineEdit *>(u"ed_codext"_s)->setText(codext);
        cla->findChild<QPushButton *>(u"bt_pesq"_s)->click();
    }
    // Keeps the query's own order, so callers check the sorting too. A closed query gives an empty
    // list, the same as a search without rows. The walk ends back on the first row because closing
    // the dialog takes the current one.
    QStringList Descricoes() const
    {
        QStringList d;
        Query &q = dmCla->qr_cla();
        if (!q.Active())
            return d;
        for (q.First(); !q.Eof(); q.Next())
            d << q.FieldByName(u"DESCLA"_s).AsString();
        q.First();
        return d;
    }

    static DatabaseSuite *suite;
    ScriptedAnswerer respostas;
    Tdmlccla *dmCla = nullptr;
    Tfrmlccla *cla = nullptr;
    TdmAchaSimilar *dmSim = nullptr;
    TFrmAchaSimilar *sim = nullptr;
    // Counts showings over the whole test; AoMostrar does not reset it.
    int mostrado = 0;
};
DatabaseSuite *AchaClaSimTest::suite = nullptr;

TEST_F(AchaClaSimTest, ClassificationDirectHitAndClosingWithoutChoice)
{
    AoMostrar([this](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), u"Localização de Classificação Fiscal"_s);
        d.close();   // closed at once: no row, the message
    });
    // The second key part is right-aligned in ten characters: nine spaces before 2, eight before
    // 99.
    QString f = u"001"_s, s = u"         2"_s;
    EXPECT_TRUE(cla->LocalizaClassificacao(f, s));
    EXPECT_EQ(mostrado, 0);
    EXPECT_EQ(f + u"|"_s + s, u"001|         2"_s);

    f = u"001"_s;
    s = u"        99"_s;   // does not exist: the dialog, and empty texts back
    EXPECT_FALSE(cla->LocalizaClassificacao(f, s));
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(f, QString());
    EXPECT_EQ(s, QString());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhuma Classificação foi selecionada"_s});

    f = u"001' OR '1'='1"_s;   // quoted, not pasted: no row
    s = u"x"_s;
    EXPECT_FALSE(cla->LocalizaClassificacao(f, s));
    // The count goes from 1 to 2: the quoted text matched no row as a key, so the dialog opened
    // again.
    EXPECT_EQ(mostrado, 2);
}

TEST_F(AchaClaSimTest, ClassificationFilters)
{
    struct Caso {
        const char *nota;
        QString descricao, codext;
        QStringList descricoes;
    };
    // In the last case "a%o" fits all three active descriptions, and the external code "VM" then
    // leaves one. In the "both" case "vest" alone would list two rows and "av" keeps the first.
    const Caso casos[] = {
        {"no filter: every active one, by description", {}, {},
         {u"Acessórios de Vestuário"_s, u"Calçados Esportivos"_s, u"Vestuário Masculino"_s}},
        {"lower case, inside the text; the deactivated one never", u"stuá"_s, {},
         {u"Acessórios de Vestuário"_s, u"Vestuário Masculino"_s}},
        {"external code contains", {}, u"ce-"_s, {u"Calçados Esportivos"_s}},
        {"both", u"vest"_s, u"av"_s, {u"Acessórios de Vestuário"_s}},
        {"a quote is text", u"'"_s, {}, {}},
        {"the user's % stays a wildcard", u"a%o"_s, u"VM"_s, {u"Vestuário Masculino"_s}},
    };
    for (const Caso &c : casos) {
        QStringList achadas;
        AoMostrar([&](QDialog &d) {
            Pesquisa(c.descricao, c.codext);
            // Read while the dialog is still open, since the query is closed by the time the
            // lookup returns.
            achadas = Descricoes();
            d.close();
        });
        QString f, s;
        // The empty pair opens the dialog. Its answer is not compared here, because any close with
        // rows listed returns the current row.
        cla->LocalizaClassificacao(f, s);
        EXPECT_EQ(achadas, c.descricoes) << c.nota;
        EXPECT_FALSE(dmCla->qr_cla().Active()) << c.nota;
    }
}

TEST_F(AchaClaSimTest, EscClosesTheResultFirstThenReturnsTheCurrentRow)
{
    bool ficou = false;
    AoMostrar([&](QDialog &d) {
        Pesquisa(u"vest"_s, QString());
        Query &q = dmCla->qr_cla();
        q.Next();   // the second row: Vestuário Masculino
        QTest::keyClick(cla->Grade(), Qt::Key_Escape);
        EXPECT_FALSE(q.Active());
        // Noted between the two Esc keys: the first one may only close the result, and the second,
        // sent to the filter edit, closes the dialog.
        ficou = d.isVisible();
        QTest::keyClick(cla->findChild<QLineEdit *>(u"ed_descla"_s), Qt::Key_Escape);
    });
    QString f, s = u"nada"_s;
    // False tells only that the pair passed in was not found. The texts can still come back
    // filled, as they do here, so a caller cannot take false for "nothing chosen".
    EXPECT_FALSE(cla->LocalizaClassificacao(f, s));   // the typed pair did not exist
    EXPECT_TRUE(ficou);
    // The query was already closed when the dialog went away, yet the pair is that of the second
    // row, where it last stood.
    EXPECT_EQ(f + u"|"_s + s, u"001|         1"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty());

    // OK takes the current row too; the filters keep their texts for the next use
    AoMostrar([&](QDialog &) {
        EXPECT_EQ(cla->findChild<QLineEdit *>(u"ed_descla"_s)->text(), u"vest"_s);
        cla->findChild<QPushButton *>(u"bt_pesq"_s)->click();
        QTest::keyClick(cla->Grade(), Qt::Key_F12);
    });
    // The texts hold an existing pair from the first call; left in place they would be a direct
    // hit and the dialog would not open.
    f.clear();
    s.clear();
    cla->LocalizaClassificacao(f, s);
    // The repeated search starts on its first row and nothing moves it, so F12 returns that row's
    // key instead of the second row's 001 and 1.
    EXPECT_EQ(f + u"|"_s + s, u"002|         3"_s);
}

TEST_F(AchaClaSimTest, SimilarItems)
{
    QStringList lista;
    QString ultima;
    AoMostrar([&](QDialog &) {
        Query &q = dmSim->Similares();
        for (q.First(); !q.Eof(); q.Next())
            lista << q.FieldByName(u"SIMREFPRO"_s).AsString();
        // Taken before the list is sorted, so it is the last row in the query's order. value()
        // gives an empty text for an empty list instead of failing on index -1.
        ultima = lista.value(lista.size() - 1);
        q.Last();   // the chosen reference follows the current row
        QTest::keyClick(sim->gdSimilares(), Qt::Key_Return);
    });
    QString escolhida = u"antes"_s;
    ASSERT_TRUE(sim->LocalizaSimilar(u"CAM100-PT-P"_s, escolhida));
    lista.sort();
    EXPECT_EQ(lista, (QStringList{u"CAM100-BR-M"_s, u"CAM100-BR-P"_s}));
    EXPECT_EQ(escolhida, ultima);
    EXPECT_FALSE(dmSim->Similares().Active());

    // no similar item: an empty list, OK tells nothing was chosen, Esc leaves the value
    AoMostrar([&](QDialog &) {
        EXPECT_EQ(sim->gdSimilares()->model()->rowCount(), 0);
        // With no row to take, F12 shows the message and leaves the dialog open; the Esc that
        // follows closes it without a second message.
        QTest::keyClick(sim->gdSimilares(), Qt::Key_F12);
        QTest::keyClick(sim->gdSimilares(), Qt::Key_Escape);
    });
    respostas.Clear();
    escolhida = u"antes"_s;
    EXPECT_FALSE(sim->LocalizaSimilar(u"BON300"_s, escolhida));
    // Unlike the classification lookup, which empties its texts when nothing is chosen, this one
    // leaves the caller's value as it was.
    EXPECT_EQ(escolhida, u"antes"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum item de grade foi selecionado"_s});
}
