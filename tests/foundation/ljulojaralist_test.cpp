/*
 * Exercises an owning, keyed list, the exception type used with it, and a validation message list
 * built on the same Add, cursor and key behaviour. The list tests change a list step by step and
 * compare its key index with the real item positions, so each expectation depends on the calls
 * before it. A counting item type shows when items are destroyed. The message tests then cover
 * numbering, type names and the grouped text that Formata builds by walking the list with its
 * cursor.
 */
#include "foundation/ljulojaraexception.h"
#include "foundation/ljulojaralist.h"
#include "foundation/ljumensagemvalidacaolist.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace {

// Counts the objects alive, to prove the list frees what it owns.
struct Contado : TLojaraObject {
    explicit Contado(const QString &chave) : TLojaraObject(chave) { ++vivos; }
    // The override compiles only because the base destructor is virtual, which is what lets a
    // delete through a base pointer reach this decrement.
    ~Contado() override { --vivos; }
    // Shared by all instances, so a test using it must end with every item freed or the next count
    // starts wrong.
    static int vivos;
};
int Contado::vivos = 0;

// Goes from key to position through the index, then from position to item, so an index entry that
// has drifted shows up as the wrong Chave. An absent key raises in PosicaoChave.
QString chaveEm(const TLojaraList &list, const QString &key)
{
    return list.Item(list.PosicaoChave(key))->Chave;
}

TEST(TLojaraList, IndexFollowsAddsInsertsAndDeletes)
{
    TLojaraList list;
    EXPECT_TRUE(list.Fim());
    EXPECT_EQ(list.Add(new TLojaraObject(QStringLiteral("B"))), 0);
    EXPECT_EQ(list.Add(new TLojaraObject(QStringLiteral("a"))), 1);
    EXPECT_EQ(list.AddChave(new TLojaraObject(QStringLiteral("ignorada")), QVariant(10)), 2);
    EXPECT_EQ(list.Add(new TLojaraObject(QStringLiteral("C"))), 3);

    EXPECT_EQ(list.ChavesIndice(), QStringList({"10", "a", "B", "C"}));   // sorted without case
    // Lookup ignores case too, and the result is the position in the list, not in the sorted
    // index: "B" sorts third but was added first.
    EXPECT_EQ(list.PosicaoChave(QStringLiteral("b")), 0);
    EXPECT_EQ(list.PosicaoChave(QStringLiteral("A")), 1);
    EXPECT_EQ(list.PosicaoChave(QStringLiteral("10")), 2);
    EXPECT_TRUE(list.Existe(QVariant(10)));
    EXPECT_TRUE(list.Existe(QStringLiteral("10")));
    EXPECT_FALSE(list.Existe(QStringLiteral("ignorada")));   // AddChave indexes its own key
    EXPECT_FALSE(list.Existe(QVariant()));
    // This variant is valid but null, unlike the invalid one above; neither counts as a key.
    EXPECT_FALSE(list.Existe(QVariant::fromValue(nullptr)));

    // Insert at the front: every key keeps pointing at its own item.
    list.Insert(0, new TLojaraObject(QStringLiteral("Z")));
    // The order is now Z, B, a, 10, C, so every older position has grown by one.
    EXPECT_EQ(list.PosicaoChave(QStringLiteral("Z")), 0);
    EXPECT_EQ(list.PosicaoChave(QStringLiteral("B")), 1);
    EXPECT_EQ(list.PosicaoChave(QStringLiteral("10")), 3);
    EXPECT_EQ(chaveEm(list, QStringLiteral("c")), QStringLiteral("C"));

    // Delete in the middle: the key goes, later positions move down.
    list.Delete(2);   // "a"
    EXPECT_EQ(list.Count(), 4);
    EXPECT_FALSE(list.Existe(QStringLiteral("a")));
    EXPECT_EQ(list.PosicaoChave(QStringLiteral("10")), 2);
    EXPECT_EQ(list.PosicaoChave(QStringLiteral("C")), 3);
    EXPECT_EQ(chaveEm(list, QStringLiteral("C")), QStringLiteral("C"));
    EXPECT_EQ(list.ChavesIndice(), QStringList({"10", "B", "C", "Z"}));

    // Four items remain, at positions 0 to 3, so 4 is already out of range for Delete, and 6 lies
    // beyond the end for Insert.
    EXPECT_THROW(list.Delete(4), EListError);
    EXPECT_THROW(list.Insert(6, new TLojaraObject(QString())), EListError);
}

TEST(TLojaraList, RepeatedKeyKeepsTheFirstItemUntilItIsDeleted)
{
    TLojaraList list;
    list.Add(new TLojaraObject(QStringLiteral("abc")));
    list.Add(new TLojaraObject(QStringLiteral("x")));
    list.Add(new TLojaraObject(QStringLiteral("ABC")));
    EXPECT_EQ(list.Count(), 3);
    // Three items share two index entries, because "abc" and "ABC" differ only in case.
    EXPECT_EQ(list.ChavesIndice().size(), 2);
    EXPECT_EQ(list.PosicaoChave(QStringLiteral("Abc")), 0);
    // Leaves x at 0 and ABC at 1; the index has to pick up the duplicate it had passed over.
    list.Delete(0);
    // The remaining item of that key is found again, at its new position.
    EXPECT_EQ(list.PosicaoChave(QStringLiteral("abc")), 1);
    EXPECT_EQ(list.Item(1)->Chave, QStringLiteral("ABC"));
}

TEST(TLojaraList, BadPositionsAndAbsentKeysRaise)
{
    TLojaraList list;
    list.Add(new TLojaraObject(QStringLiteral("A")));
    EXPECT_THROW(list.Item(1), EListError);
    EXPECT_THROW(list.Item(-1), EListError);
    EXPECT_THROW(list.PosicaoChave(QStringLiteral("B")), EListError);
    EXPECT_EQ(list.Count(), 1);
    // A null item is refused with -1 instead of an exception, and the count stays the same.
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Indice(QStringLiteral("a"))->PosicaoItem, 0);
    // Indice reports an absent key with a null pointer, where PosicaoChave raises.
    EXPECT_EQ(list.Indice(QStringLiteral("b")), nullptr);
}

TEST(TLojaraList, CursorWalksAndClearFreesEverything)
{
    {
        TLojaraList list;
        for (const char *key : {"1", "2", "3"})
            list.Add(new Contado(QString::fromLatin1(key)));
        EXPECT_EQ(Contado::vivos, 3);
        QStringList walked;
        for (list.Primeiro(); !list.Fim(); list.Proximo())
            walked << list.Atual()->Chave;
        EXPECT_EQ(walked, QStringList({"1", "2", "3"}));
        // After a full walk the cursor equals Count, one past the last item, so Atual has nothing
        // to return and raises.
        EXPECT_EQ(list.PosicaoAtual(), 3);
        EXPECT_THROW(list.Atual(), EListError);

        list.Delete(1);
        EXPECT_EQ(Contado::vivos, 2);
        list.Clear();
        EXPECT_EQ(Contado::vivos, 0);
        EXPECT_EQ(list.PosicaoAtual(), 0);
        EXPECT_TRUE(list.Fim());
        EXPECT_FALSE(list.Existe(QStringLiteral("1")));
        // Gives the destructor one live item to free when the inner scope closes; without it the
        // last check would already hold after Clear.
        list.Add(new Contado(QStringLiteral("4")));
    }
    EXPECT_EQ(Contado::vivos, 0);   // the destructor frees the items
}

TEST(TLojaraException, WrapsACaughtErrorAndMarksItsOrigin)
{
    try {
        throw TLojaraException::CreateOrigem(QStringLiteral("Erro de conexão com o banco de dados!"),
                                             EConvertError(QStringLiteral("valor inválido")));
    } catch (const Exception &e) {
        // Catching by reference to the base keeps the thrown object whole, so the derived class
        // name is still reported.
        EXPECT_EQ(e.ClassName(), QStringLiteral("TLojaraException"));
        EXPECT_EQ(e.Message(), QStringLiteral("Erro de conexão com o banco de dados!\r\nTipo: EConvertError"
                                              "\r\nMensagem: valor inválido"));
    }
    EXPECT_EQ(TLojaraException::WithOrigin(QStringLiteral("É obrigatório informar o Preço de Venda."),
                                           QStringLiteral("TImpostosItemDocumento"), QStringLiteral("SetPrecoVenda")),
              QStringLiteral("É obrigatório informar o Preço de Venda. |TImpostosItemDocumento.SetPrecoVenda|."));
    EXPECT_STREQ(TLojaraException(QStringLiteral("ação")).what(), "ação");
}

TEST(TMensagemValidacaoList, NumbersMessagesAtCreation)
{
    TMensagemValidacaoList list;
    const QDateTime before = QDateTime::currentDateTime();
    auto loose = list.CriaMensagem(TMensagemValidacao::Aviso, QStringLiteral("O"), QStringLiteral("texto"));
    EXPECT_EQ(loose->Chave, QStringLiteral("1"));
    EXPECT_EQ(list.Count(), 0);   // created, not added
    EXPECT_GE(loose->DataHora, before);
    TMensagemValidacao *first = list.Adiciona(TMensagemValidacao::Erro, QString(), QStringLiteral("A"));
    // Creating a message uses up no number: the list was still empty, so this one gets "1" as
    // well. With two items stored, the next key is 3.
    EXPECT_EQ(first->Chave, QStringLiteral("1"));
    // release() gives up the smart pointer's ownership, so that the list alone frees the message.
    EXPECT_EQ(list.AdicionaMensagem(loose.release()), 1);
    EXPECT_EQ(list.ProximaChave(), 3);
    EXPECT_EQ(list.AdicionaMensagem(nullptr), -1);
    EXPECT_EQ(list.Count(), 2);
    list.Primeiro();
    EXPECT_EQ(list.MensagemAtual(), first);

    // Indexed by type value; 4 has no name and must give an empty text.
    const char *names[] = {"Erro", "Aviso", "Informativo", "Debug", ""};
    for (quint8 type = 0; type <= 4; ++type) {
        TMensagemValidacao m(QStringLiteral("1"));
        m.Tipo = type;
        EXPECT_EQ(m.TipoTexto(), QString::fromLatin1(names[type]));
    }
}

TEST(TMensagemValidacaoList, FormataGroupsByType)
{
    struct Msg { quint8 type; const char *origin; const char *text; };
    struct Case { std::vector<Msg> messages; int maximum; bool title; QString expected; };
    // Groups come out as Erro, Aviso, Debug, Informativo, keeping list order within each. Without
    // titles, a line is the origin, a space and the text, or just the text when the origin is
    // empty, and ends in a break. With titles the origin is dropped and no break follows the last
    // line. When the maximum cuts the list, the rest is counted: five messages with a maximum of 2
    // give "Mais (3)".
    const Case cases[] = {
        {{}, 10, false, QString()},
        {{}, 10, true, QString()},
        // An Aviso before an Erro: errors come first; a group without errors starts with a break.
        {{{1, "O", "B"}, {0, "", "A"}}, 10, false, QStringLiteral("A\r\n\r\nO B\r\n")},
        {{{1, "", "B"}, {1, "O", "C"}}, 10, false, QStringLiteral("\r\nB\r\nO C\r\n")},
        {{{0, "X", "A"}}, 10, true, QStringLiteral("Erro: \r\nA")},
        {{{2, "", "I"}, {3, "", "D"}, {1, "", "W1"}, {0, "o", "E"}, {1, "o", "W2"}}, 10, true,
         QStringLiteral("Erro: \r\nE\r\nAviso: \r\nW1\r\nW2\r\nDebug: \r\nD\r\nInformativo: \r\nI")},
        {{{2, "", "I"}, {3, "", "D"}, {1, "", "W"}, {0, "o", "E"}}, 10, false,
         QStringLiteral("o E\r\n\r\nW\r\n\r\nD\r\n\r\nI\r\n")},
        // Cut after two of five: only the first two are grouped.
        {{{0, "", "1"}, {0, "", "2"}, {0, "", "3"}, {1, "", "4"}, {1, "", "5"}}, 2, false,
         QStringLiteral("1\r\n2\r\n\r\nMais (3) mensagens...")},
        // A type without a group is counted toward the maximum but shown nowhere.
        {{{9, "", "?"}, {0, "", "A"}, {0, "", "B"}}, 2, false, QStringLiteral("A\r\n\r\nMais (1) mensagens...")},
    };
    for (const Case &c : cases) {
        TMensagemValidacaoList list;
        for (const Msg &m : c.messages)
            list.Adiciona(m.type, QString::fromUtf8(m.origin), QString::fromUtf8(m.text));
        // Streams the expected text so that a failure inside the loop shows which case it came
        // from.
        EXPECT_EQ(list.Formata(c.maximum, c.title), c.expected) << c.expected.toStdString();
    }
}

TEST(TMensagemValidacaoList, FormataLeavesTheCursorWhereItStopped)
{
    TMensagemValidacaoList list;
    for (int i = 0; i < 5; ++i)
        list.Adiciona(TMensagemValidacao::Erro, QString(), QString::number(i));
    list.Formata(2, false);
    // Formata moves the list's own cursor, so a caller in the middle of a walk loses its place.
    // Here it stops at the maximum, 2; with room for all, it ends at Count, 5.
    EXPECT_EQ(list.PosicaoAtual(), 2);
    list.Formata(10, false);
    EXPECT_EQ(list.PosicaoAtual(), 5);
}

} // namespace
