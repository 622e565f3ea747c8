// The issued-note lookup offscreen on the demo sale documents: a key naming one document
// returns its counter without a window (series "1 " as stored), a key with a blank part opens
// the dialog, a key naming two opens it showing only those and is cleared afterwards; the
// checks in order, each filter, the filters locked while a result shows, Cancel and Esc, and
// OK right after a search taking the first row.
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljdlcnot.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcnot.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljddomin.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

// Creates the note dialog and its data module anew for each test over one suite database. Most
// tests act inside the callback given to AoMostrar, while the dialog is open, then check the key
// parts and the counter that AbreLocalizaNF left behind. The counter mostrado adds up over a whole
// test.
class LocalizaNFTest : public LocalizadorTeste<TfrmLocalizaNF> {
protected:
    static void SetUpTestSuite()
    {
        // Document sequences, counters and customers in the expectations below match the rows
        // loaded here.
        CriaSuite(u"localiza_nf"_s, {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql",
                                     "db/demo/120_parceiros.sql", "db/demo/140_davs_notas_lotes.sql"});
    }
    void SetUp() override
    {
        soForm = true;
        DefineTipoBanco(1);
        // The partner lookup is built too, before the note dialog, and deleted after it. The two
        // data modules take different connections of the suite, Db() and Geral().
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dm = new TdmLocalizaNF(suite->Geral());
        form = new TfrmLocalizaNF;
    }
    void TearDown() override
    {
        // Comes first so that no callback from the test can run against a deleted dialog.
        SetModalRunner(nullptr);
        delete form;
        delete dm;
        delete par;
        delete dmPar;
        DefineTipoBanco(0);
    }
    // The documents of the result as their sequences (trimmed), in the result's order.
    QStringList Docs()
    {
        // The list is empty both when no result is open and when a search found nothing; tests
        // that need the difference check Active() or the messages.
        QStringList s;
        Query &q = dm->qr_DinLocalizaNF();
        if (!q.Active())
            return s;
        // Reading the rows moves the query's current record, so it is restored; otherwise reading
        // the list would change which row OK or F12 takes.
        const int marca = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            s << q.FieldByName(u"SEQUEN"_s).AsString().trimmed();
        q.SetRecNo(marca);
        return s;
    }
    // A click, not setChecked, so that handlers tied to the clicked signal run as they do for a
    // user. It toggles: a second call on the same box unticks it.
    void Marca(const char *caixa) { W<QCheckBox>(caixa)->click(); }
    // Returns only the messages of this one search. Clearing must leave queued answers standing,
    // because the slow-search test queues its Yes or No before calling this.
    QStringList Pesquisa()
    {
        respostas.Clear();
        form->btPesquisar()->click();
        return respostas.Texts();
    }

    ScriptedAnswerer respostas;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmLocalizaNF *dm = nullptr;
};

TEST_F(LocalizaNFTest, TypedKeyNamingOneDocument)
{
    AoMostrar([] {});
    struct Caso {
        const char *codfil, *codser, *numecf, *numnot;
        int cnt_ro;
    };
    // Parts are given at their stored width: two characters for the series, six for the number.
    // Two of the numbers also occur in other documents, so the series has to take part in the
    // match.
    const Caso casos[] = {
        {"001", "1 ", "001", "  1002", 7},    // series "1 " as stored
        {"001", "12", "001", "  1001", 8},    // same number in series 12
        {"001", "S ", "002", "  4567", 9},    // a SAT coupon
    };
    for (const Caso &c : casos) {
        QString f = QString::fromLatin1(c.codfil), s = QString::fromLatin1(c.codser), e = QString::fromLatin1(c.numecf),
                n = QString::fromLatin1(c.numnot);
        // Starts at a value that none of the cases expects, so a match proves the counter was
        // written.
        int cnt = 0;
        EXPECT_TRUE(form->AbreLocalizaNF(f, s, e, n, cnt)) << c.numnot;
        EXPECT_EQ(cnt, c.cnt_ro) << c.numnot;
        // A key that names one document must come back exactly as given, padding included.
        EXPECT_EQ(f + s + e + n, QString::fromLatin1(c.codfil) + QString::fromLatin1(c.codser) +
                                     QString::fromLatin1(c.numecf) + QString::fromLatin1(c.numnot));
    }
    EXPECT_EQ(mostrado, 0);

    // through the program's entry, and an apostrophe in a part breaks nothing
    QString f = u"001"_s, s = u"1'"_s, e = u"001"_s, n = u"  1002"_s;
    int cnt = 0;
    EXPECT_FALSE(AbreLocalizaNF(f, s, e, n, cnt));
    EXPECT_EQ(mostrado, 1);   // no document: the dialog
    // Cancelling returns the typed parts unchanged, the apostrophe too.
    EXPECT_EQ(s, u"1'"_s);
    s = u"  "_s;              // a blank part is not counted: the dialog
    EXPECT_FALSE(AbreLocalizaNF(f, s, e, n, cnt));
    EXPECT_EQ(mostrado, 2);
}

TEST_F(LocalizaNFTest, KeyNamingTwoDocumentsOpensPresetAndIsClearedAfter)
{
    AoMostrar([this] {
        // The grid sits directly in a splitter whose first pane holds the filters; a size of zero
        // there means they are hidden.
        auto *divisor = qobject_cast<QSplitter *>(form->Grade()->parentWidget());
        ASSERT_TRUE(divisor);
        EXPECT_EQ(divisor->sizes().value(0), 0);   // the filter side collapsed
        EXPECT_TRUE(W<QCheckBox>("ch_Documento")->isChecked());
        EXPECT_EQ(Docs(), (QStringList{u"1002"_s, u"1001"_s}));   // newest first
        EXPECT_FALSE(form->btPesquisar()->isEnabled());
        EXPECT_FALSE(W<QCheckBox>("ch_Periodo")->isEnabled());   // filters locked
        // Esc closes here because the result came from the key. After a search made in the dialog
        // it only drops the result and returns to the filters, as the last test shows.
        QTest::keyClick(form->Grade(), Qt::Key_Escape);         // Esc closes while preset
        EXPECT_FALSE(form->isVisible());
    });
    QString f = u"001"_s, s = u"1 "_s, e = u"001"_s, n = u"  1001"_s;
    // A marker: a cancelled call must leave the counter at 3.
    int cnt = 3;
    EXPECT_FALSE(form->AbreLocalizaNF(f, s, e, n, cnt));
    EXPECT_EQ(cnt, 3);
    // What the key preset is undone on the way out, even after a cancel: box unticked, number
    // emptied and query closed. Otherwise the next call would open with leftovers of this one.
    EXPECT_FALSE(W<QCheckBox>("ch_Documento")->isChecked());
    EXPECT_TRUE(W<MaskEdit>("ed_NumDoc")->Texto().trimmed().isEmpty());
    EXPECT_FALSE(dm->qr_DinLocalizaNF().Active());

    AoMostrar([this] {
        // The same key again, now choosing one of its two documents by counter, which is the value
        // that tells them apart.
        ASSERT_TRUE(dm->qr_DinLocalizaNF().Locate(u"CNT_RO"_s, 5));
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    EXPECT_TRUE(form->AbreLocalizaNF(f, s, e, n, cnt));
    EXPECT_EQ(cnt, 5);
    // The parts "001", "1 ", "001" and "  1001" joined with their padding.
    EXPECT_EQ(f + s + e + n, u"0011 001  1001"_s);
    EXPECT_FALSE(W<QCheckBox>("ch_Documento")->isChecked());
    EXPECT_EQ(W<QComboBox>("cb_Ordem")->currentIndex(), 0);
    auto *divisor = qobject_cast<QSplitter *>(form->Grade()->parentWidget());
    // The filter pane has its width back, so the next opening without a preset key can show the
    // filters.
    EXPECT_GT(divisor->sizes().value(0), 0);
}

TEST_F(LocalizaNFTest, ChecksInOrder)
{
    struct Caso {
        const char *nota;
        // These lambdas reach the dialog through the fixture, not through a stored pointer, so
        // they act on the form created for their own case.
        std::function<void()> filtros;
        QString texto;
    };
    const Caso casos[] = {
        {"nothing ticked", [] {}, u"É necessário pelo menos um filtro para a pesquisa."_s},
        {"period without a start", [&] { Marca("ch_Periodo"); }, u"Selecione a data inicial do campo período!"_s},
        {"period inverted",
         [&] {
             Marca("ch_Periodo");
             W<QDateEdit>("dt_PerIni")->setDate(QDate(2026, 3, 20));
             W<QDateEdit>("dt_PerFim")->setDate(QDate(2026, 3, 10));
         },
         u"Data inicial do campo período não pode ser maior que a final!"_s},
        {"seller without a seller", [&] { Marca("ch_Vendedor"); }, u"Selecione um vendedor."_s},
        {"loose title blank", [&] { Marca("ch_CodAvulsoIniCom"); }, u"Informe o código do Título Avulso!"_s},
        {"both loose titles blank",
         [&] {
             // Both boxes fail the same check, yet one message is expected: the search stops at
             // the first failure.
             Marca("ch_CodAvulsoIniCom");
             Marca("ch_CodAvulsoContem");
         },
         u"Informe o código do Título Avulso!"_s},
        {"SAT series blank", [&] { Marca("ck_FiltraSerieSat"); }, u"Informe a série do SAT."_s},
        {"SAT series not a number",
         [&] {
             Marca("ck_FiltraSerieSat");
             W<QLineEdit>("ed_FiltraSerieSat")->setText(u"1a"_s);
         },
         u"Série do SAT deve conter apenas números."_s},
        {"SAT coupon blank", [&] { Marca("ck_FiltraNumeroCFeSat"); }, u"Informe o número do CF-e-SAT."_s},
        {"SAT coupon 12a",
         [&] {
             Marca("ck_FiltraNumeroCFeSat");
             W<QLineEdit>("ed_FiltraNumeroCFeSat")->setText(u"12a"_s);
         },
         u"Número do CF-e-SAT deve conter apenas números."_s},
        {"value blank",
         [&] {
             Marca("ch_Valor");
             W<QLineEdit>("ed_ValIni")->setText(u"10"_s);
         },
         u"Preencha corretamente os valores!"_s},
        {"value inverted",
         [&] {
             Marca("ch_Valor");
             // The values must be compared as numbers with a decimal comma. Compared as text,
             // "10,50" sorts before "5" and the inversion would go unnoticed.
             W<QLineEdit>("ed_ValIni")->setText(u"10,50"_s);
             W<QLineEdit>("ed_ValFim")->setText(u"5"_s);
         },
         u"O Valor inicial não pode ser maior que o final!"_s},
        {"nature not chosen", [&] { Marca("ch_Natureza"); }, u"Selecione uma natureza."_s},
        {"emission type not chosen", [&] { Marca("ch_TipoEmissao"); }, u"Selecione o tipo de emissão."_s},
    };
    for (const Caso &c : casos) {
        // A new form for each case, so boxes ticked by one case do not carry over to the next; the
        // data module is shared.
        delete form;
        form = new TfrmLocalizaNF;
        QStringList textos;
        AoMostrar([&] {
            c.filtros();
            textos = Pesquisa();
            EXPECT_TRUE(form->btPesquisar()->isEnabled()) << c.nota;   // nothing locked
        });
        // The null key parts name no document, so the call opens the dialog and the callback gets
        // to run.
        QString f, s, e, n;
        int cnt = 0;
        form->AbreLocalizaNF(f, s, e, n, cnt);
        EXPECT_EQ(textos, QStringList{c.texto}) << c.nota;
    }
}

TEST_F(LocalizaNFTest, Filters)
{
    struct Caso {
        const char *nota;
        std::function<void()> filtros;
        QStringList docs;
        bool empateNosDois = false;   // the first two share the sort key: either order
    };
    const Caso casos[] = {
        {"only the correction-letter box", [&] { Marca("ch_CartaCorrecao"); }, {u"1003"_s}},
        {"SAT coupon number, model 59",
         [&] {
             Marca("ck_FiltraNumeroCFeSat");
             // The leading space is accepted here, whereas "12a" is refused by the digits-only
             // check.
             W<QLineEdit>("ed_FiltraNumeroCFeSat")->setText(u" 4567"_s);
         },
         {u"1005"_s}},
        {"SAT series",
         [&] {
             Marca("ck_FiltraSerieSat");
             W<QLineEdit>("ed_FiltraSerieSat")->setText(u"123"_s);
         },
         {u"1005"_s}},
        {"external emission",
         [&] {
             Marca("ch_TipoEmissao");
             W<QComboBox>("cb_TipoEmissao")->setCurrentIndex(1);
         },
         {u"1006"_s}},
        {"nature by its text",
         [&] {
             Marca("ch_Natureza");
             QComboBox *n = W<QComboBox>("cb_Nature");
             // Chosen by text, so the case does not depend on the order of the list. If the text
             // were missing, findText would give -1, nothing would be selected and the search
             // would ask for a nature.
             n->setCurrentIndex(n->findText(u"VENDA COM SUBSTITUIÇÃO TRIBUTÁRIA"_s));
         },
         {u"1003"_s}},
        {"loose title begins with, upper case",
         [&] {
             Marca("ch_CodAvulsoIniCom");
             W<QLineEdit>("ed_CODAVUIniCom")->setText(u"avu"_s);
         },
         {u"1003"_s}},
        {"loose title contains",
         [&] {
             Marca("ch_CodAvulsoContem");
             // Document 1006 turns up here but not under "begins with", so its title has the text
             // further in. The lower-case entry matches in both cases.
             W<QLineEdit>("ed_CODAVUContem")->setText(u"avu-"_s);
         },
         {u"1006"_s, u"1003"_s}},
        {"an apostrophe in the loose title",
         [&] {
             Marca("ch_CodAvulsoContem");
             W<QLineEdit>("ed_CODAVUContem")->setText(u"a'v"_s);
         },
         {}},
        {"net value with a decimal comma",
         [&] {
             Marca("ch_Valor");
             W<QLineEdit>("ed_ValIni")->setText(u"200,00"_s);
             W<QLineEdit>("ed_ValFim")->setText(u"240,00"_s);
         },
         {u"1002"_s}},
        {"period",
         [&] {
             Marca("ch_Periodo");
             W<QDateEdit>("dt_PerIni")->setDate(QDate(2026, 3, 12));
             W<QDateEdit>("dt_PerFim")->setDate(QDate(2026, 3, 13));
         },
         {u"1004"_s, u"1003"_s}},
        {"customer 784 typed",
         [&] {
             Marca("ch_Cliente");
             DefineValorComboDominio(W<QComboBox>("cb_FilCli"), u"001"_s);
             QLineEdit *c = W<QLineEdit>("cd_CodCli");
             c->setText(u"784"_s);
             // setText does not emit editingFinished, so it is raised by hand. Its handler pads
             // 784 to six characters and fills in the customer's name, both checked before the
             // search.
             Q_EMIT c->editingFinished();
             EXPECT_EQ(c->text(), u"   784"_s);
             EXPECT_EQ(W<QLineEdit>("ed_NomCli")->text(), u"MARCOS DE OLIVEIRA"_s);
         },
         {u"1006"_s, u"1003"_s}},
        {"document series '1 ', sorted by document",
         [&] {
             Marca("ch_Documento");
             // Documents 1001 and 1002 share series and number, the pair that the preset test
             // opens, so sorting by document leaves their order open.
             W<QLineEdit>("ed_SerDoc")->setText(u"1 "_s);
             W<QComboBox>("cb_Ordem")->setCurrentIndex(1);
         },
         {u"1001"_s, u"1002"_s, u"1003"_s, u"1006"_s}, true},
        {"document number typed and right-aligned",
         [&] {
             Marca("ch_Documento");
             MaskEdit *n = W<MaskEdit>("ed_NumDoc");
             n->setFocus();
             // Keys go in at the cursor, so it is put at the start of the mask first; the digits
             // are right-aligned only when editing finishes. The number 1002 belongs to the
             // document with sequence 1003: the two are different fields.
             n->setCursorPosition(0);
             QTest::keyClicks(n, u"1002"_s);
             Q_EMIT n->editingFinished();
             EXPECT_EQ(n->Texto(), u"  1002"_s);
         },
         {u"1003"_s}},
    };
    for (const Caso &c : casos) {
        delete form;
        form = new TfrmLocalizaNF;
        QStringList achados, textos;
        AoMostrar([&] {
            c.filtros();
            textos = Pesquisa();
            // Copied while the dialog is still open, since closing it may also close the result.
            achados = Docs();
        });
        QString f, s, e, n;
        int cnt = 0;
        form->AbreLocalizaNF(f, s, e, n, cnt);
        // The size check keeps begin() + 2 inside the list when a search returns fewer rows than
        // expected.
        if (c.empateNosDois && achados.size() >= 2)
            std::sort(achados.begin(), achados.begin() + 2);
        EXPECT_EQ(achados, c.docs) << c.nota;
        // An empty result must come with its message, and a result with rows must come with none.
        EXPECT_EQ(textos, c.docs.isEmpty() ? QStringList{u"Nenhum registro satisfaz a condição"_s} : QStringList())
            << c.nota;
    }
}

// Branch, series and ECF without a number ask first; the result locks the filters until
// Cancel or Esc; OK right after a search takes the first row shown.
TEST_F(LocalizaNFTest, SlowSearchQuestionLockedFiltersAndFirstRowChosen)
{
    AoMostrar([this] {
        Marca("ch_Documento");
        DefineValorComboDominio(W<QComboBox>("cb_FilDoc"), u"001"_s);
        W<QLineEdit>("ed_SerDoc")->setText(u"1 "_s);
        W<MaskEdit>("ed_EcfDoc")->DefineTexto(u"001"_s);
        // Answers are queued before the click, because the question is put and answered within it.
        respostas.Queue(7);   // No
        EXPECT_EQ(Pesquisa(), QStringList{u"Essa pesquisa fará uma busca demorada. Deseja continuar?"_s});
        // Answering No leaves the query closed and the filters free, so the same search can be
        // repeated at once.
        EXPECT_FALSE(dm->qr_DinLocalizaNF().Active());
        respostas.Queue(6);   // Yes
        Pesquisa();
        EXPECT_EQ(Docs(), (QStringList{u"1006"_s, u"1003"_s, u"1002"_s, u"1001"_s}));
        EXPECT_FALSE(form->btPesquisar()->isEnabled());
        EXPECT_TRUE(form->btCancelar()->isEnabled());
        EXPECT_FALSE(W<QCheckBox>("ch_Documento")->isEnabled());
        EXPECT_FALSE(W<QLineEdit>("ed_SerDoc")->isEnabled());

        QTest::keyClick(form->Grade(), Qt::Key_Escape);   // back to filtering
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(dm->qr_DinLocalizaNF().Active());
        EXPECT_TRUE(form->btPesquisar()->isEnabled());
        EXPECT_FALSE(form->btOK()->isEnabled());
        EXPECT_TRUE(W<QLineEdit>("ed_SerDoc")->isEnabled());
        EXPECT_FALSE(W<QDateEdit>("dt_PerIni")->isEnabled());   // its box is unticked

        // The question is asked on each search, not once per dialog, so the repeated one needs
        // another Yes.
        respostas.Queue(6);
        Pesquisa();
        SalvaTela(form, u"frmLocalizaNF"_s);
        // Drops the question's text, so the check after OK sees only what OK itself puts up.
        respostas.Clear();
        form->btOK()->click();   // at once: the first row shown
        EXPECT_TRUE(respostas.Texts().isEmpty());
    });
    QString f, s, e, n;
    int cnt = 0;
    ASSERT_TRUE(form->AbreLocalizaNF(f, s, e, n, cnt));
    // The first row listed was sequence 1006: its number is 1003 and its counter 10. The bars keep
    // the blank in series "1 " visible.
    EXPECT_EQ(f + u"|"_s + s + u"|"_s + e + u"|"_s + n, u"001|1 |001|  1003"_s);
    EXPECT_EQ(cnt, 10);

    // the result of the last call is cancelled when the dialog shows again; without a result
    // OK is off and F12 does nothing
    AoMostrar([this] {
        EXPECT_FALSE(dm->qr_DinLocalizaNF().Active());
        EXPECT_TRUE(form->btPesquisar()->isEnabled());
        EXPECT_FALSE(form->btOK()->isEnabled());
        // Pressed in a filter field with no result open, F12 must not confirm, unlike on a grid
        // with rows.
        QTest::keyClick(W<QLineEdit>("ed_SerDoc"), Qt::Key_F12);
        EXPECT_TRUE(form->isVisible());
    });
    respostas.Clear();
    // The other three parts still hold the last document's key. With the branch left in, that
    // document would be found again and no window would open.
    f.clear();   // no key: the dialog
    EXPECT_FALSE(form->AbreLocalizaNF(f, s, e, n, cnt));
    // One window for each of the two calls; installing a second callback does not restart the
    // count.
    EXPECT_EQ(mostrado, 2);
    EXPECT_TRUE(respostas.Texts().isEmpty());
}
