// The price formation list as the user types into it and programs it, against the real server:
// a refused recalculation never leaves figures that do not belong together for programming,
// numbers beyond their columns are refused in Portuguese, two stations programming one item
// in the same second leave one latest price, and the list's share of the window.
#include "formacao_fixture.h"

#include "pricing/ljdfmcpr.h"
#include "pricing/ljucalculafpv.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Items 910 and 911 bought on "NF 1/500" at cost 100 with no sale percentages: 910 with a
// stored profit of 10 % (price 100 / 0.9 = 111.1111), 911 with a stored profit of 100 %,
// which no price gives (the pricing denominator is 0).
const char *const kItensLucro = R"SQL(
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, oripro, codgra)
SELECT '001', lpad(n::text, 5), 'PRODUTO ' || n, 'ESPEC ' || n, '0', 91 FROM generate_series(910, 911) n;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, prepsi)
SELECT '001', lpad(n::text, 5), 9101, 9111, 'REF' || n, 'F' FROM generate_series(910, 911) n;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, perluc) VALUES
  ('001', 91, '001', '  910', 9101, 9111, 10, 10), ('001', 91, '001', '  911', 9101, 9111, 10, 100);
INSERT INTO tw_fpv (codfil, sequen, codser, subser, numnot, numite, docume, filmat, codmat, codcor, codtam,
                    filfor, codfor, cusaqs, atucus, datcmp)
SELECT '001', '       500', '1 ', NULL, '      500', n - 909, 'NF 1/500', '001', lpad(n::text, 5), 9101, 9111,
       '001', '   901', 100, 'T', DATE '2026-03-10'
  FROM generate_series(910, 911) n;
)SQL";

class FormacaoPrecoProgramacao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"formacao_programacao"_s);
        suite->Exec(QString::fromUtf8(formacao::kLojaFormacao));
        suite->Exec(QString::fromUtf8(kItensLucro));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        suite->Exec(u"DELETE FROM tw_pre; UPDATE tt_pre SET markup = NULL, atu_em = TIMESTAMP '2020-01-01 10:00:00';"
                    u"UPDATE tt_pre SET perluc = CASE codmat WHEN '  910' THEN 10 WHEN '  911' THEN 100 END"_s);
    }
    // A screen with the purchases of every active table listed (on the session's connection
    // unless another data module is given).
    static std::unique_ptr<formacao::Tela> Pesquisa(TdmFmcPre *dados = nullptr)
    {
        dmFmcPre = dados;
        auto t = std::make_unique<formacao::Tela>();
        dmFmcPre = nullptr;
        t->form->show();
        t->form->btPesquisarClick();
        return t;
    }
    static void Aciona(formacao::Tela &t, const char *acao)
    {
        auto *a = t.form->findChild<QAction *>(QString::fromLatin1(acao));
        ASSERT_NE(a, nullptr) << acao;
        a->trigger();
    }
    static QStringList Banco(const QString &sql) { return formacao::Coluna(suite->Geral(), sql); }
    static DatabaseSuite *suite;
    formacao::Estacao estacao;
    ScriptedAnswerer respostas;
};
DatabaseSuite *FormacaoPrecoProgramacao::suite = nullptr;

const QString kProgramados = u"SELECT trim(codmat) || ' ' || round(precov, 4) || ' ' || coalesce(round(perlucprj, 4)::text, '-')"
                             u" FROM tw_pre ORDER BY codmat, ultrea"_s;

} // namespace

// Cost 100, stored profit 10: a profit of 100 % gives no price. The calculator's refusal
// brings the stored 10 % back with its price, so "Programar (% Lucro)" stores 10 % beside the
// price of 10 %, never the refused 100 % beside it.
TEST_F(FormacaoPrecoProgramacao, ARefusedProfitIsNeverProgrammed)
{
    auto t = Pesquisa();
    ASSERT_TRUE(t->Linha(u"  910"_s)) << respostas.Texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(t->Num("EDPRECAL"), 111.1111);
    respostas.Clear();
    t->DigitaCelula(u"EDPERLUC"_s, u"100"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{kMsgDenominadorNulo});
    EXPECT_DOUBLE_EQ(t->Num("EDPERLUC"), 10);
    EXPECT_DOUBLE_EQ(t->Num("EDPRECAL"), 111.1111);
    EXPECT_DOUBLE_EQ(t->Num("EDPREMUL"), 111.1111);
    t->Grade()->ToggleCheck(u"ALTERADO"_s);
    respostas.Clear();
    Aciona(*t, "ProgramarLucro1");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(Banco(kProgramados), QStringList{u"910 111.1111 10.0000"_s});
    EXPECT_EQ(Banco(u"SELECT round(perluc, 4)::text FROM tt_pre WHERE codpre = 91 AND codmat = '  910'"_s),
              QStringList{u"10.0000"_s});
}

// A row whose stored profit no price gives is refused as the search restores it; a price
// typed freely beside it (the multiplied price) is not programmed while the last
// recalculation of the row stays refused. Once a price is accepted the row programs.
TEST_F(FormacaoPrecoProgramacao, ARowWhoseLastRecalculationWasRefusedIsNotProgrammed)
{
    auto t = Pesquisa();
    EXPECT_TRUE(respostas.Texts().contains(kMsgDenominadorNulo)) << respostas.Texts().join(u'|').toStdString();
    ASSERT_TRUE(t->Linha(u"  911"_s));
    t->DigitaCelula(u"EDPREMUL"_s, u"150"_s);
    t->Grade()->ToggleCheck(u"ALTERADO"_s);
    respostas.Clear();
    Aciona(*t, "ProgramarLucro1");
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"O preço do item REF911 na tabela 001/91 - TABELA VAREJO não pode ser programado: o último "
                          u"cálculo da linha foi recusado.\r\nInforme um preço, um % Lucro ou um markup que o cálculo "
                          u"aceite. Nenhum preço foi programado."_s});
    EXPECT_TRUE(Banco(kProgramados).isEmpty());
    EXPECT_EQ(Banco(u"SELECT round(perluc, 4)::text FROM tt_pre WHERE codpre = 91 AND codmat = '  911'"_s),
              QStringList{u"100.0000"_s});
    EXPECT_TRUE(t->Itens().Active());
    EXPECT_EQ(t->Txt("ALTERADO"), u"A"_s);

    // a price the calculation accepts: 125 gives a profit of 20 %
    ASSERT_TRUE(t->Linha(u"  911"_s));
    t->DigitaCelula(u"EDPRECAL"_s, u"125"_s);
    EXPECT_DOUBLE_EQ(t->Num("EDPERLUC"), 20);
    respostas.Clear();
    Aciona(*t, "ProgramarLucro1");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(Banco(kProgramados), QStringList{u"911 125.0000 20.0000"_s});
}

// A number typed beyond the column that keeps it is refused as typed, in Portuguese (by the
// field's reader where the field knows its digits), and the cell keeps its value; a number
// within it is taken.
TEST_F(FormacaoPrecoProgramacao, ANumberBeyondItsColumnIsRefusedAsTyped)
{
    auto t = Pesquisa();
    struct Caso {
        const char *campo;
        const char *digitado;
        QString mensagem;   // empty: accepted
    };
    const QString preco = u"de -99.999.999.999,9999 a 99.999.999.999,9999)."_s;
    const QString percentual = u"de -99.999,9999 a 99.999,9999)."_s;
    const Caso casos[] = {
        {"EDPRECAL", "100000000000", u"\"100000000000\" tem mais dígitos antes da vírgula do que \"Preço\" aceita (até 11)."_s},
        {"EDPREMUL", "100000000000",
         u"O valor informado em \"Preço com Multiplicador\" está fora do limite permitido ("_s + preco},
        {"EDPERLUC", "-100000", u"O valor informado em \"% Lucro\" está fora do limite permitido ("_s + percentual},
        {"MARKUPCAL", "-100000",
         u"O valor informado em \"Markup Calculado\" está fora do limite permitido ("_s + percentual},
        {"EDPREMUL", "99999999999.9999", QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado);
        ASSERT_TRUE(t->Linha(u"  902"_s));
        const double antes = t->Num(c.campo);
        respostas.Clear();
        t->DigitaCelula(QString::fromLatin1(c.campo), QString::fromLatin1(c.digitado));
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
            EXPECT_DOUBLE_EQ(t->Num(c.campo), QString::fromLatin1(c.digitado).toDouble());
        } else {
            EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem});
            EXPECT_DOUBLE_EQ(t->Num(c.campo), antes);
        }
        EXPECT_FALSE(t->Itens().Editing());
    }

    // A figure the calculation gives beyond its column (a price of 0.0001 over a markup base
    // of 100: a markup of -99,999,900 %) is refused before anything is written, in Portuguese,
    // never with the server's English.
    ASSERT_TRUE(t->Linha(u"  901"_s));
    t->DigitaCelula(u"EDPRECAL"_s, u"0.0001"_s);
    t->Grade()->ToggleCheck(u"ALTERADO"_s);
    respostas.Clear();
    Aciona(*t, "ProgramarMarkup1");
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"O valor de \"Markup Calculado\" do item REF901 na tabela 001/91 - TABELA VAREJO está fora "
                          u"do limite que pode ser gravado (de -99.999,9999 a 99.999,9999).\r\n"
                          u"Nenhum preço foi programado."_s});
    EXPECT_TRUE(Banco(kProgramados).isEmpty());
}

// Two stations program item 901 in table 91 one right after the other, well within one
// second: both are stamped with the clock (never ahead of it), the later run is the latest
// programming (the latest moment, then the one written last), and it gives one price, the
// later one.
TEST_F(FormacaoPrecoProgramacao, TwoStationsProgrammingOneItemLeaveOneLatestPrice)
{
    Connection segunda(u"SegundaEstacaoFormacao"_s);
    segunda.Open(testdb::params(suite->Name()));
    auto *dadosSegunda = new TdmFmcPre(nullptr, &segunda);
    {
        auto primeira = Pesquisa();
        auto outra = Pesquisa(dadosSegunda);
        for (auto [tela, preco] : {std::pair{outra.get(), "150"}, std::pair{primeira.get(), "160"}}) {
            ASSERT_TRUE(tela->Linha(u"  901"_s));
            tela->DigitaCelula(u"EDPRECAL"_s, QString::fromLatin1(preco));
            tela->Grade()->ToggleCheck(u"ALTERADO"_s);
        }
        respostas.Clear();
        QTest::keyClick(outra->Grade(), Qt::Key_F12);
        QTest::keyClick(primeira->Grade(), Qt::Key_F12);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        EXPECT_FALSE(primeira->Itens().Active());
        EXPECT_FALSE(outra->Itens().Active());
    }
    delete dadosSegunda;
    EXPECT_EQ(Banco(u"SELECT string_agg(round(precov, 0)::text, ' ' ORDER BY ultrea, seqpre) FROM tw_pre"_s),
              QStringList{u"150 160"_s});
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tw_pre WHERE ultrea > agora()"_s), QStringList{u"0"_s});
    EXPECT_EQ(Banco(u"SELECT round(precov, 0)::text FROM tw_pre WHERE filpre = '001' AND codpre = 91 AND codmat = '  901'"
                    u" ORDER BY ultrea DESC, seqpre DESC LIMIT 1"_s),
              QStringList{u"160"_s});
}

// Another station's run holds the price row of item 902 in table 91: this station's run waits
// for it (the server shows it waiting) and is then the later one, whose price is the latest.
TEST_F(FormacaoPrecoProgramacao, ARunWaitsForAnotherStationsRunOfTheItem)
{
    auto t = Pesquisa();
    ASSERT_TRUE(t->Linha(u"  902"_s));
    t->DigitaCelula(u"EDPRECAL"_s, u"140"_s);
    t->Grade()->ToggleCheck(u"ALTERADO"_s);
    const int pid = SessionConnection().BackendPid();
    std::atomic<bool> terminou{false};
    std::atomic<bool> segurando{false};
    testdb::OutraSessao outra(suite->Name(), [pid, &terminou, &segurando](Connection &c) {
        c.StartTransaction();
        Query trava(&c);
        trava.SQL().SetText(u"SELECT 1 FROM tt_pre WHERE filpre = '001' AND codpre = 91 AND codmat = '  902'"
                            u" FOR UPDATE"_s);
        trava.Open();
        segurando = true;
        Query espera(&c);
        espera.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = CAST(:p AS INTEGER) AND NOT granted"_s);
        espera.ParamByName(u"p"_s).SetValue(pid);
        bool esperou = false;
        while (!esperou && !terminou) {
            espera.Close();
            espera.Open();
            esperou = espera.Fields(0).AsInteger() > 0;
        }
        Query programa(&c);
        programa.SQL().SetText(u"INSERT INTO tw_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, ultrea)"
                               u" VALUES ('001', 91, '001', '  902', 9101, 9111, 777, agora())"_s);
        programa.ExecSQL();
        c.Commit();
        return esperou ? u"esperou"_s : u"não esperou"_s;
    });
    while (!segurando) {
    }
    respostas.Clear();
    QTest::keyClick(t->Grade(), Qt::Key_F12);
    terminou = true;
    EXPECT_EQ(outra.Resultado(), u"esperou"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(Banco(u"SELECT string_agg(round(precov, 0)::text, ' ' ORDER BY ultrea, seqpre) FROM tw_pre"_s),
              QStringList{u"777 140"_s});
    EXPECT_EQ(Banco(u"SELECT round(precov, 0)::text FROM tw_pre ORDER BY ultrea DESC, seqpre DESC LIMIT 1"_s),
              QStringList{u"140"_s});
}

// At 1366 x 768 the listed rows take the window: the filters (disabled while rows are listed)
// give their width, the detail tabs scroll within their third of the height, and the columns
// from the mark to the description are in view. The group titles ("Sugestão") are painted once
// over their columns (seen in the picture).
TEST_F(FormacaoPrecoProgramacao, TheListTakesTheWindowAt1366x768)
{
    auto t = std::make_unique<formacao::Tela>();
    t->form->resize(1366, 768);
    t->form->show();
    t->form->btPesquisarClick();
    ASSERT_TRUE(t->Itens().Active());
    ASSERT_TRUE(t->Linha(u"  906"_s));
    QCoreApplication::processEvents();
    DBGrid *g = t->Grade();
    auto *filtros = t->W<QSplitter>("spFiltros");
    ASSERT_NE(filtros, nullptr);
    EXPECT_EQ(filtros->sizes().value(0), 0);
    const int linhas = g->viewport()->height() / g->rowHeight(0);
    EXPECT_GE(linhas, 14) << "rows in view";
    EXPECT_GT(g->height(), t->W<QWidget>("pcDetalhe")->height() * 2);
    const int ultima = g->ColumnIndex(u"DESMAT"_s);
    EXPECT_LE(g->columnViewportPosition(ultima) + g->columnWidth(ultima), g->viewport()->width())
        << "the description is in view";
    SalvaTela(t->form, u"frmFmcPre_1366x768"_s);

    // the filters come back when the list is cleared
    t->form->LimpaTela();
    EXPECT_GT(filtros->sizes().value(0), 0);
}
