// The IT-goods zero-rate classifier with the default caps or caps given in memory: which
// items of a sale are zero-rated, in which sets.
#include "pricing/ljumpbem.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <memory>

namespace {

// The day comes first, as in the dates of the case descriptions, while QDate wants the year first.
// Noon as the default keeps a sale clear of both ends of its day; the cases about a rule's first
// or last moment pass the time themselves, so em(9, 4, 2013, 0, 0) is the first second of
// 09/04/2013.
QDateTime em(int dia, int mes, int ano, int hora = 12, int minuto = 0, int segundo = 0)
{
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
}

// One call of AdicionaItem, with the fields in a different order from its log of results: the key
// given here is what both expected maps refer to.
struct Item {
    int ncm;
    int quantidade;
    // Compared with a cap per unit, not multiplied by the quantity: two notebooks at 3000 are
    // zero-rated although 6000 is above the highest default cap, 4000.
    double valor;
    // Must differ between the items of a case, because the results are gathered in a map by key
    // and a repeated one would overwrite the earlier count.
    const char *chave;
    QDateTime data;
    // Can decide whether an item is kept at all (a router needs "R") and, for an all-in-one, which
    // pieces it is split into.
    const char *tipo;
    bool ppb;
};

struct Teto {
    const char *nome;
    // No value stands for a row whose cap is empty, which has to be told from a cap of 0: the
    // first falls back to the default, the second would refuse any item with a price.
    std::optional<double> vlrmax;
};

struct Caso {
    const char *descricao;
    std::vector<Item> itens;
    // An item dropped at classification must be missing here, while one that was kept but found no
    // set must be present with 0. So {} and {{"C", 0}} are different expectations.
    std::map<QString, int> isentos;          // kept items by key and their zero-rated units
    // A set's key joins the keys of its pieces with '|', so an all-in-one appears once for each
    // piece it supplies: "A|A|K|R" is its screen and its computer with a loose keyboard and mouse.
    std::map<QString, int> conjuntos;        // set keys and their quantities
    std::vector<Teto> tetos = {};            // with rows: the caps of TD_MPB, else the defaults
};

constexpr int CPU = 84715010, NOTEBOOK = 84713012, TABLET = 84714150, MONITOR = 84716071, TECLADO = 84716052,
              MOUSE = 84716053, ALLINONE = 84714900, ROTEADOR = 85176241, MODEM = 85176255, SMARTPHONE = 85171231;

} // namespace

// All cases run through the same classifier, so each one also depends on the previous one having
// been cleared away. The checks are EXPECT rather than ASSERT so that a failing case still reaches
// Limpa and the following cases start empty.
TEST(MPBem, ZeroRatedItemsAndSetsOfASale)
{
    // Caps are inclusive and apply to the sum of a set. With monitor 800 the sum is 800 + 2500 +
    // 100 + 50 = 3450, within 4000; with monitor 1500 the first two already make 4000 and the
    // keyboard brings 4100. A piece that does not fit is passed over and the next one tried: 1900
    // + 100 + 300 = 2300 exceeds 2100, but with the mouse of 40 the sum is 2040.
    const std::vector<Caso> casos = {
        {"CPU of 1999 in 2014 with PPB: category I",
         {{CPU, 1, 1999, "C", em(10, 10, 2014), "", true}}, {{"C", 1}}, {{"C", 1}}},
        {"CPU at the cap of category I",
         {{CPU, 1, 2000, "C", em(10, 10, 2014), "", true}}, {{"C", 1}}, {{"C", 1}}},
        {"CPU a cent above the cap",
         {{CPU, 1, 2000.01, "C", em(10, 10, 2014), "", true}}, {{"C", 0}}, {}},
        {"two notebooks of 3000 in 2010 without PPB: one set of two",
         {{NOTEBOOK, 2, 3000, "N", em(15, 6, 2010), "", false}}, {{"N", 2}}, {{"N", 2}}},
        {"notebook of 2014 without PPB: dropped at classification",
         {{NOTEBOOK, 1, 3000, "N", em(15, 6, 2014), "", false}}, {}, {}},
        {"notebook sold at the start of 09/04/2013 without PPB still counts",
         {{NOTEBOOK, 1, 3000, "N", em(9, 4, 2013, 0, 0), "", false}}, {{"N", 1}}, {{"N", 1}}},
        {"tablet of 2500 on 02/04/2012: dropped",
         {{TABLET, 1, 2500, "T", em(2, 4, 2012, 23, 59, 59), "T", true}}, {}, {}},
        {"tablet of 2500 from the start of 03/04/2012 with PPB: category VI",
         {{TABLET, 1, 2500, "T", em(3, 4, 2012, 0, 0), "T", true}}, {{"T", 1}}, {{"T", 1}}},
        {"monitor 800, CPU 2500, keyboard 100, mouse 50 in 2012: category III with 3450",
         {{MONITOR, 1, 800, "M", em(1, 8, 2012), "", false}, {CPU, 1, 2500, "C", em(1, 8, 2012), "", false},
          {TECLADO, 1, 100, "K", em(1, 8, 2012), "", false}, {MOUSE, 1, 50, "R", em(1, 8, 2012), "", false}},
         {{"M", 1}, {"C", 1}, {"K", 1}, {"R", 1}}, {{"M|C|K|R", 1}}},
        {"monitor 1500: monitor and CPU reach 4000 but the keyboard passes it; IV and I refuse the CPU",
         {{MONITOR, 1, 1500, "M", em(1, 8, 2012), "", false}, {CPU, 1, 2500, "C", em(1, 8, 2012), "", false},
          {TECLADO, 1, 100, "K", em(1, 8, 2012), "", false}, {MOUSE, 1, 50, "R", em(1, 8, 2012), "", false}},
         {{"M", 0}, {"C", 0}, {"K", 0}, {"R", 0}}, {}},
        {"CPU 1900, keyboard 100, mice 300 and 40: the first mouse passes 2100, the second forms IV",
         {{CPU, 1, 1900, "C", em(1, 8, 2012), "", false}, {TECLADO, 1, 100, "K", em(1, 8, 2012), "", false},
          {MOUSE, 1, 300, "R1", em(1, 8, 2012), "", false}, {MOUSE, 1, 40, "R2", em(1, 8, 2012), "", false}},
         {{"C", 1}, {"K", 1}, {"R1", 0}, {"R2", 1}}, {{"C|K|R2", 1}}},
        {"all-in-one of type C of 3500 in 2012: its keyboard and mouse at 0, above the cap of IV",
         {{ALLINONE, 1, 3500, "A", em(1, 8, 2012), "C", false}}, {{"A", 0}}, {}},
        {"all-in-one of type C of 1800: IV with its own keyboard and mouse, counted on the computer only; "
         "a loose keyboard and mouse do not go with it",
         {{ALLINONE, 1, 1800, "A", em(1, 8, 2012), "C", false}, {TECLADO, 1, 100, "K", em(1, 8, 2012), "", false},
          {MOUSE, 1, 80, "R", em(1, 8, 2012), "", false}},
         {{"A", 1}, {"K", 0}, {"R", 0}}, {{"A|A|A", 1}}},
        {"all-in-one of another type of 3500 with a keyboard and a mouse at 0: category III with 3500",
         {{ALLINONE, 1, 3500, "A", em(1, 8, 2012), "", false}, {TECLADO, 1, 0, "K", em(1, 8, 2012), "", false},
          {MOUSE, 1, 0, "R", em(1, 8, 2012), "", false}},
         {{"A", 1}, {"K", 1}, {"R", 1}}, {{"A|A|K|R", 1}}},
        {"the screen of an all-in-one goes only with its own computer, not with a dearer loose CPU",
         {{ALLINONE, 1, 1000, "A", em(1, 8, 2012), "", false}, {CPU, 1, 2500, "C", em(1, 8, 2012), "", false},
          {TECLADO, 1, 100, "K", em(1, 8, 2012), "", false}, {MOUSE, 1, 50, "R", em(1, 8, 2012), "", false}},
         {{"A", 1}, {"C", 0}, {"K", 1}, {"R", 1}}, {{"A|A|K|R", 1}}},
        {"CPUs of equal value keep the order they were added in: the first one takes the only keyboard",
         {{CPU, 1, 2050, "C1", em(1, 8, 2012), "", false}, {CPU, 1, 2050, "C2", em(1, 8, 2012), "", false},
          {TECLADO, 1, 50, "K", em(1, 8, 2012), "", false}, {MOUSE, 1, 0, "R", em(1, 8, 2012), "", false}},
         {{"C1", 1}, {"C2", 0}, {"K", 1}, {"R", 1}}, {{"C1|K|R", 1}}},
        {"router of 140 in 2014 with PPB and type R: category VIII under the default cap 150",
         {{ROTEADOR, 1, 140, "X", em(5, 5, 2014), "R", true}}, {{"X", 1}}, {{"X", 1}}},
        {"router without type R: dropped",
         {{ROTEADOR, 1, 140, "X", em(5, 5, 2014), "", true}}, {}, {}},
        {"router under TD_MPB: the row of category VIII (named in another case) gives the cap",
         {{ROTEADOR, 1, 140, "X", em(5, 5, 2014), "R", true}}, {{"X", 0}}, {},
         {{"INCISO VIII", 120}, {"Inciso I", 5000}}},
        {"TD_MPB without a row for category VIII: its default cap",
         {{ROTEADOR, 1, 140, "X", em(5, 5, 2014), "R", true}}, {{"X", 1}}, {{"X", 1}}, {{"Inciso I", 5000}}},
        {"TD_MPB row of category VIII with an empty cap: the default cap, never 0",
         {{ROTEADOR, 1, 140, "X", em(5, 5, 2014), "R", true}, {ROTEADOR, 1, 160, "Y", em(5, 5, 2014), "R", true}},
         {{"X", 1}, {"Y", 0}}, {{"X", 1}}, {{"Inciso VIII", std::nullopt}}},
        {"TD_MPB raises the cap of category I",
         {{CPU, 1, 2500, "C", em(10, 10, 2014), "", true}}, {{"C", 1}}, {{"C", 1}}, {{"Inciso I", 3000}}},
        {"modem of 180 before 09/04/2013: the old cap of 150",
         {{MODEM, 1, 180, "D", em(8, 4, 2013, 23, 0), "", false}}, {{"D", 0}}, {}},
        {"modem of 180 from 09/04/2013: the cap of category V",
         {{MODEM, 1, 180, "D", em(9, 4, 2013, 0, 0), "", false}}, {{"D", 1}}, {{"D", 1}}},
        {"smartphone of 1500 in 2014 with PPB and type S: category VII",
         {{SMARTPHONE, 1, 1500, "S", em(1, 2, 2014), "S", true}}, {{"S", 1}}, {{"S", 1}}},
        {"the last second of 2015 still counts",
         {{CPU, 1, 1000, "C", em(31, 12, 2015, 23, 59, 59), "", true}}, {{"C", 1}}, {{"C", 1}}},
        {"a sale of 2016 is never zero-rated",
         {{CPU, 1, 1000, "C", em(1, 1, 2016, 0, 0), "", true}, {TABLET, 1, 900, "T", em(2, 3, 2016), "T", true},
          {NOTEBOOK, 1, 1000, "N", em(2, 3, 2016), "", true}},
         {{"C", 0}, {"T", 0}, {"N", 0}}, {}},
        {"an NCM no rule knows: dropped", {{12345678, 1, 10, "Z", em(1, 8, 2012), "", true}}, {}, {}},
    };
    TMPBem mpbem(QString{}, QString{}, QString{}, QString{}, QString{});
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // A row left from the case before would still set a cap: the 120 given for category VIII
        // would refuse the router of 140 in the next case, which expects the default 150.
        mpbem.Incisos.Clear();
        // Set in every round, since the classifier is shared. Switching the defaults off does not
        // remove them: a category without a row, or with an empty cap, still gets its default.
        mpbem.UsaPadrao = caso.tetos.empty();
        for (const Teto &t : caso.tetos) {
            auto inciso = std::make_unique<TInciso>();
            inciso->DESMPB = QString::fromUtf8(t.nome);
            inciso->VLRMAX = t.vlrmax;
            // The list takes ownership and leaves the local pointer null, so the fields have to be
            // filled in before this line.
            mpbem.Incisos.Add(std::move(inciso));
        }
        // The order of the table matters: between pieces of equal value the one added first is
        // served first, as with C1 and C2.
        for (const Item &i : caso.itens)
            mpbem.AdicionaItem(i.ncm, i.quantidade, i.valor, QString::fromUtf8(i.chave), i.data,
                               QString::fromUtf8(i.tipo), i.ppb);
        mpbem.Processa();
        // Gathering into a map makes the comparison independent of the order in which the sets
        // were formed. This has to happen before Limpa, which empties them.
        std::map<QString, int> conjuntos;
        for (const auto &c : mpbem.Conjuntos())
            conjuntos[c->Chave] = c->Quantidade;
        EXPECT_EQ(conjuntos, caso.conjuntos);
        // The caller now owns the list and the classifier keeps none of it, so a second call for
        // the same sale would not return these items again.
        const std::unique_ptr<TItemFiscalList> itens = mpbem.ItensFiscais();
        std::map<QString, int> isentos;
        for (const auto &item : *itens)
            isentos[item->Item] = item->Isentos;
        EXPECT_EQ(isentos, caso.isentos);
        EXPECT_EQ(mpbem.Itens().Count(), 0);   // handed over
        mpbem.Limpa();
        EXPECT_EQ(mpbem.Conjuntos().Count(), 0);
        // Counts cannot be negative, so a sum of 0 proves all four lists empty. A piece left
        // behind could join a set of the next case.
        EXPECT_EQ(mpbem.CPUs.Count() + mpbem.Monitores.Count() + mpbem.Teclados.Count() + mpbem.Mouses.Count(), 0);
    }
}

TEST(MPBem, CapsOfTheCategories)
{
    TMPBem mpbem(QString{}, QString{}, QString{}, QString{}, QString{});
    EXPECT_TRUE(mpbem.UsaPadrao);
    EXPECT_EQ(mpbem.Conexao(), nullptr);
    // The names are written in mixed case on purpose: the lookup must ignore case. The caps are
    // whole numbers, which a double holds exactly, so they can be compared with EXPECT_EQ.
    const std::pair<const char *, double> padrao[] = {
        {"Inciso I", 2000}, {"Inciso II", 4000}, {"Inciso III", 4000}, {"Inciso IV", 2100},
        {"Inciso V", 200},  {"inciso vi", 2500}, {"INCISO VII", 1500}, {"Inciso VIII", 150},
    };
    for (const auto &[nome, teto] : padrao)
        EXPECT_EQ(mpbem.Teto(QString::fromUtf8(nome)), teto) << nome;
}

TEST(MPBem, PiecesPerUnitAndCompatibility)
{
    TMPBem mpbem(QString{}, QString{}, QString{}, QString{}, QString{});
    // two type-C all-in-ones: per unit a CPU at its value, a keyboard and a mouse at 0
    mpbem.AdicionaItem(ALLINONE, 2, 1500, QStringLiteral("A"), em(1, 8, 2012), QStringLiteral("Computador"), false);
    // an all-in-one of another type: a CPU and its screen at 0
    mpbem.AdicionaItem(ALLINONE, 1, 1200, QStringLiteral("B"), em(1, 8, 2012), QStringLiteral("T"), false);
    mpbem.AdicionaItem(TECLADO, 3, 90, QStringLiteral("K"), em(1, 8, 2012), QString(), false);
    // 2 + 1 computers, 2 + 3 keyboards, 2 mice and 1 screen. These are ASSERTs because the lines
    // below index into the lists, and a short list would be read past its end.
    ASSERT_EQ(mpbem.CPUs.Count(), 3);
    ASSERT_EQ(mpbem.Teclados.Count(), 5);
    ASSERT_EQ(mpbem.Mouses.Count(), 2);
    ASSERT_EQ(mpbem.Monitores.Count(), 1);
    // Origem tells where a piece came from: 1 for an all-in-one of type C, 2 for one of another
    // type, 0 for a loose item. The type "Computador" counts as type C just as "C" does.
    EXPECT_EQ(mpbem.CPUs[0]->Origem(), 1);
    // The computer carries the whole price and the other pieces of the all-in-one 0, so a set's
    // sum counts the machine once: 1800 + 0 + 0 = 1800.
    EXPECT_EQ(mpbem.Teclados[0]->Valor, 0);
    EXPECT_EQ(mpbem.CPUs[2]->Origem(), 2);
    EXPECT_EQ(mpbem.Monitores[0]->Valor, 0);
    EXPECT_EQ(mpbem.Teclados[4]->Origem(), 0);

    // Pieces stand in the order they were added: A fills computers 0 and 1, so B's is 2, and the
    // loose keyboards follow A's two, at 2 to 4. The pointers are for use before Limpa empties the
    // lists.
    THardware *cpuA = mpbem.CPUs[0], *tecladoA = mpbem.Teclados[0], *cpuB = mpbem.CPUs[2],
              *monitorB = mpbem.Monitores[0], *tecladoSolto = mpbem.Teclados[4];
    EXPECT_TRUE(TMPBem::CompativelTipoC(*cpuA, *tecladoA));
    EXPECT_FALSE(TMPBem::CompativelTipoC(*cpuA, *tecladoSolto));     // one from a type-C all-in-one, one not
    EXPECT_TRUE(TMPBem::CompativelTipoC(*cpuB, *tecladoSolto));      // neither from a type-C all-in-one
    EXPECT_TRUE(TMPBem::CompativelTipoOutro(*monitorB, *cpuB));
    EXPECT_FALSE(TMPBem::CompativelTipoOutro(*monitorB, *cpuA));
    // Each check looks at its own kind of all-in-one only. This same pair fails CompativelTipoC
    // above, so passing one check does not mean that two pieces may share a set.
    EXPECT_TRUE(TMPBem::CompativelTipoOutro(*cpuA, *tecladoSolto));  // neither from another all-in-one

    // Pieces of two all-in-ones of the same key go together; of different keys they do not.
    TItemFiscal outroA(ALLINONE, QStringLiteral("A"), 10, 1, em(1, 8, 2012), 1, false);
    TItemFiscal itemC(ALLINONE, QStringLiteral("C"), 10, 1, em(1, 8, 2012), 1, false);
    // The pieces are given the addresses of the items, which are declared first and so outlive
    // them. outroA is a different object from the item behind cpuA, so the match below rests on
    // the key, not on identity.
    THardware deOutroA(&outroA, true), deC(&itemC, true);
    EXPECT_TRUE(TMPBem::CompativelTipoC(*cpuA, deOutroA));
    EXPECT_FALSE(TMPBem::CompativelTipoC(*cpuA, deC));
    // The pieces for this set are there, but Processa has not run, so no set exists yet and the
    // search answers -1.
    EXPECT_EQ(mpbem.LocalizaConjunto(QStringLiteral("A|A|A")), -1);
    mpbem.Limpa();
}
