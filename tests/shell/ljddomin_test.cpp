// Domain lists: combo boxes filled from the code tables on the session connection, filters
// placed after the list's own WHERE, inactive rows marked.
#include "shell/ljddomin.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList Itens(const QComboBox &combo)
{
    QStringList itens;
    for (int i = 0; i < combo.count(); ++i)
        itens << combo.itemText(i) + u" = "_s + combo.itemData(i).toString();
    return itens;
}

}  // namespace

class DominioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"dominio"_s);
    }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    static DatabaseSuite *suite;
};
DatabaseSuite *DominioTest::suite = nullptr;

TEST(DominioTexto, FilterGoesWhereTheListExpectsIt)
{
    struct Caso {
        int lista;
        QString filtro;
        QString esperado;
    };
    const Caso casos[] = {
        // No WHERE in the list: the filter opens one.
        {31, u"FILATI = 'T'"_s, u"SELECT CODFIL||' ('||NOMFIL||')' AS NOMFIL,FILATI,CODFIL FROM TD_FIL WHERE FILATI = 'T' ORDER BY 3,1"_s},
        // The list already has a WHERE ahead of its mark: the filter is added with AND.
        {83, u"CODCHR IN ('A','F')"_s, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'ROM' AND NOMCPO = 'FLGEST' AND CODCHR IN ('A','F') ORDER BY 1"_s},
        // An empty filter only removes the mark.
        {5, QString(), u"SELECT DESETI, ETIATI, CODTAB FROM TD_ETI  ORDER BY 1"_s},
        // A list without a mark ignores the filter.
        {35, u"ROSATI = 'T'"_s, u"SELECT RESULT,ROSATI,CODTAB FROM TD_ROS ORDER BY RESULT"_s},
        // Outside 0..165 there is no list.
        {166, u"X = 1"_s, QString()},
        {-1, QString(), QString()},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TdmDominio::TextoFiltrado(c.lista, c.filtro), c.esperado) << "lista " << c.lista;
    EXPECT_EQ(TdmDominio::NomeLista(31), u"Filial"_s);
    EXPECT_EQ(TdmDominio::NomeLista(165), u"qrConsultaDinamica"_s);
}

TEST_F(DominioTest, BranchesShowCodeAndNameAndMarkInactiveRows)
{
    suite->Exec(u"INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('901', 'Loja Centro', 'T'),"
                " ('902', 'Depósito', 'F'), ('903', 'Loja Praia', '')"_s);
    QComboBox combo;
    PreencheComboDominioFiltro(&combo, 31, u"CODFIL > '900'"_s);
    EXPECT_EQ(Itens(combo), (QStringList{u"901 (Loja Centro) = 901"_s, u"902 (Depósito) --> Desativado = 902"_s,
                                         u"903 (Loja Praia) --> Desativado = 903"_s}));
    EXPECT_EQ(ValorComboDominio(&combo), QString());
    DefineValorComboDominio(&combo, u"902"_s);
    EXPECT_EQ(ValorComboDominio(&combo), u"902"_s);
    EXPECT_EQ(combo.currentText(), u"902 (Depósito) --> Desativado"_s);

    // Filling again clears the previous entries first.
    PreencheComboDominioFiltro(&combo, 31, u"CODFIL = '901'"_s);
    EXPECT_EQ(Itens(combo), QStringList{u"901 (Loja Centro) = 901"_s});
}

TEST_F(DominioTest, AFailedFillLeavesNoEntriesAndNoFilterBehind)
{
    suite->Exec(u"INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('911', 'Loja Norte', 'T') ON CONFLICT DO NOTHING"_s);
    QComboBox combo;
    PreencheComboDominioFiltro(&combo, 31, u"CODFIL = '911'"_s);
    ASSERT_EQ(combo.count(), 1);
    // A filter naming a column the table lacks fails on the server.
    EXPECT_THROW(PreencheComboDominioFiltro(&combo, 31, u"NAOEXISTE = 1"_s), EDatabaseError);
    EXPECT_EQ(combo.count(), 0);
    // The next fill starts from the stored statement, not from the failed one.
    PreencheComboDominio(&combo, 31);
    EXPECT_TRUE(Itens(combo).contains(u"911 (Loja Norte) = 911"_s));
    EXPECT_THROW(PreencheComboDominio(&combo, 200), EDatabaseError);
}
