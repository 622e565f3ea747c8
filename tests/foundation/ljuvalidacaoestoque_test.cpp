/*
 * Checks the list that gathers stock rows by item and compares the quantity wanted with the
 * balance. The helper valida fills a TValidacaoEstoqueList with one entry per key, sums the
 * quantities, then walks the list with its cursor and reports the items that fall short. The other
 * tests cover the start values of the small result types, the refusal of an object of the wrong
 * class, and the numbering of TSequence.
 */
#include "foundation/ljuclass.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljuretorno.h"
#include "foundation/ljuvalidacaoestoque.h"

#include <gtest/gtest.h>
#include <QString>
#include <vector>

namespace {

struct Linha { QString filmat, codmat; int codcor, codtam; double quantidade; };

// The way the stock screens fill the list: one entry per item key, quantities summed.
TValidacaoEstoqueRetorno valida(TValidacaoEstoqueList &list, const std::vector<Linha> &linhas,
                                const std::map<QString, double> &saldos)
{
    for (const Linha &l : linhas) {
        // Row "001", "  123", colour 1, size 2 gives "001  1231/2". The slash keeps 1 and 23 apart
        // from 12 and 3.
        const QString key = l.filmat + l.codmat + QString::number(l.codcor) + QLatin1Char('/') + QString::number(l.codtam);
        TValidacaoEstoque *entry = list.Localiza(key);
        if (!entry) {
            entry = new TValidacaoEstoque(key);
            entry->FilMat = l.filmat;
            entry->CodMat = l.codmat;
            entry->CodCor = l.codcor;
            entry->CodTam = l.codtam;
            // at() throws if the test gave no balance for this key, so a mistyped key does not
            // pass as a balance of zero.
            entry->Saldo = saldos.at(key);
            list.Adiciona(entry, key);
        }
        entry->Quantidade += l.quantidade;
    }
    TValidacaoEstoqueRetorno retorno;
    for (list.Primeiro(); !list.Fim(); list.Proximo()) {
        const auto *e = list.Item(list.PosicaoAtual());
        // Both sides are rounded to four decimals first, so tiny floating point remainders do not
        // count as a shortage. 3.75 against 1.5 + 2.25 gives 0 and passes; 0.5 against 1 is
        // negative and fails.
        if (ArredondaDecimais(e->Saldo, 4) - ArredondaDecimais(e->Quantidade, 4) < 0) {
            retorno.Valido = false;
            retorno.Mensagem += e->CodMat + QStringLiteral(" sem saldo\r\n");
        }
    }
    return retorno;
}

TEST(TValidacaoEstoqueList, SumsRowsOfTheSameItem)
{
    TValidacaoEstoqueList list;
    EXPECT_EQ(list.Localiza(QStringLiteral("qualquer")), nullptr);

    const TValidacaoEstoqueRetorno retorno = valida(
        list,
        {{"001", "  123", 1, 2, 1.5}, {"001", "  456", 0, 0, 1}, {"001", "  123", 1, 2, 2.25}},
        {{"001  1231/2", 3.75}, {"001  4560/0", 0.5}});
    ASSERT_EQ(list.Count(), 2);
    const TValidacaoEstoque *first = list.Localiza(QStringLiteral("001  1231/2"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Quantidade, 3.75);
    EXPECT_EQ(first->CodCor, 1);
    EXPECT_FALSE(retorno.Valido);
    EXPECT_EQ(retorno.Mensagem, QStringLiteral("  456 sem saldo\r\n"));
}

TEST(TValidacaoEstoque, NewEntryStartsEmpty)
{
    const TValidacaoEstoque entry(QStringLiteral("K"));
    EXPECT_EQ(entry.Chave, QStringLiteral("K"));
    EXPECT_EQ(entry.Quantidade, 0.0);
    EXPECT_EQ(entry.Saldo, 0.0);
    EXPECT_EQ(entry.CodCor, 0);
    EXPECT_TRUE(entry.FilLot.isEmpty() && entry.NumLot.isEmpty() && entry.Estoque.isEmpty());

    const TValidacaoEstoqueRetorno retorno;
    EXPECT_TRUE(retorno.Valido);
    const TRetorno r;
    // A new TRetorno starts as not successful, while the validation result above starts as valid
    // and is turned to false by the first shortage.
    EXPECT_FALSE(r.Sucesso);
    EXPECT_TRUE(r.Mensagem.isEmpty());
}

TEST(TValidacaoEstoqueList, ItemOfAnotherClassIsRefused)
{
    TValidacaoEstoqueList list;
    // AddChave accepts a plain TLojaraObject, so the class is checked on the way out: both Item
    // and Localiza throw.
    list.AddChave(new TLojaraObject(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_THROW(list.Item(0), EInvalidCast);
    EXPECT_THROW(list.Localiza(QStringLiteral("x")), EInvalidCast);
}

TEST(TSequence, NumbersFromTheStartOrTheLastValueSet)
{
    // The number given is the last one used, not the next one: starting from 5, the first call
    // returns 6.
    TSequence fromZero(0);
    EXPECT_EQ(fromZero.Next(), 1);
    TSequence sequence(5);
    EXPECT_EQ(sequence.Next(), 6);
    EXPECT_EQ(sequence.Next(), 7);
    sequence.SetValue(10);
    EXPECT_EQ(sequence.Next(), 11);
}

} // namespace
