// The NF group dialog on the real server: the checks of the filters and their messages, the
// slow-search question, the notes found by each filter (one row per note, the consumer
// partner left out, "Ainda sem romaneio" meaning no active manifest line), the postal range
// compared as text, the marks, OK and Cancel, the digit-only boxes.
#include "shipping/romaneio_tela.h"

#include "support/screenshot.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// Drives the dialog through its real widgets against a seeded database that the tests share. A
// test sets the filters, calls Pesquisar, and reads the rows back from dm->qr_DinGrupo, the query
// the dialog fills. Message boxes are answered from respostas, so an answer must be queued before
// the call that asks the question. Limpa returns the dialog to a blank state, which lets one test
// run many cases on the same instance.
class GrupoNfTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = SuiteNotasRomaneio(u"grupo_nf"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        // The bank type is set before the modules and dialogs are built, and TearDown puts it back
        // to 0 so that the choice does not outlive the test.
        DefineTipoBanco(1);
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dm = new TdmGrupoNf(suite->Geral());
        dialogo = new TfrmGrupoNf;
        dialogo->resize(1100, 560);
        dialogo->show();
    }
    void TearDown() override
    {
        // The runner installed by a test captures that test's locals by reference, so it is
        // removed before anything it could reach is destroyed. The deletes then run in the reverse
        // order of SetUp, each dialog going before its data module.
        SetModalRunner(nullptr);
        delete dialogo;
        delete dm;
        delete par;
        delete dmPar;
        DefineTipoBanco(0);
    }
    template <typename T>
    T *W(const char *nome) const
    {
        // Widgets are found by object name. A wrong name or type gives null, and the failed
        // expectation prints the name asked for.
        T *w = dialogo->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // Every filter off, no result, boxes empty.
    void Limpa()
    {
        // An enabled Cancel button means a result is still open. The pending marks are dropped
        // first, because Cancelar would otherwise ask whether to abandon them and use up an answer
        // meant for the case.
        if (W<QPushButton>("btCancelar")->isEnabled()) {
            dm->qr_DinGrupo->CancelUpdates();
            dialogo->Cancelar();
        }
        for (QCheckBox *c : dialogo->findChildren<QCheckBox *>())
            c->setChecked(false);
        for (const char *e : {"edCepDe", "edLogDe", "edCepAte", "edLogAte", "edCodCli"})
            W<QLineEdit>(e)->clear();
        // 30 December 1899 is day zero of the Delphi date type, and the dialog treats it as no
        // date: ticking the period with these values gives the two "Selecione a data" messages.
        for (const char *d : {"dtDe", "dtAte"})
            W<QDateEdit>(d)->setDate(QDate(1899, 12, 30));
        for (const char *c : {"cbFilial", "cbFilCli", "cbSerie", "cbNatureza"})
            W<QComboBox>(c)->setCurrentIndex(-1);
        // The region box accepts free text, so its edit text is emptied directly instead of
        // through the index as for the other combos.
        W<QComboBox>("cbRegiao")->setEditText(QString());
        // Cleared last, so that a message raised by the reset itself is not counted in the next
        // case.
        respostas.Clear();
    }
    void Abril()
    {
        W<QCheckBox>("ckPeriodo")->setChecked(true);
        W<QDateEdit>("dtDe")->setDate(QDate(2026, 4, 1));
        W<QDateEdit>("dtAte")->setDate(QDate(2026, 4, 30));
    }
    void Cep(const QString &de, const QString &logDe, const QString &ate, const QString &logAte)
    {
        W<QCheckBox>("ckCep")->setChecked(true);
        W<QLineEdit>("edCepDe")->setText(de);
        W<QLineEdit>("edLogDe")->setText(logDe);
        W<QLineEdit>("edCepAte")->setText(ate);
        W<QLineEdit>("edLogAte")->setText(logAte);
    }
    // The numbers of the notes found, in the result's order (empty when none).
    QStringList Notas() const
    {
        // Walking the query leaves its cursor past the last row, so a test that needs a current
        // row must set it afterwards. The numbers are sorted as text, which puts "5008" before
        // "777", and expected lists must follow that order. Repeats are kept, so a note returned
        // twice makes the comparison fail.
        QStringList r;
        Query &q = *dm->qr_DinGrupo;
        if (!q.Active())
            return r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(u"NUMNOT"_s).AsString().trimmed();
        r.sort();
        return r;
    }

    static inline DatabaseSuite *suite = nullptr;
    // A plain member, so each test starts with an empty script; only the database is carried from
    // one test to the next.
    ScriptedAnswerer respostas;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmGrupoNf *dm = nullptr;
    TfrmGrupoNf *dialogo = nullptr;
};

TEST_F(GrupoNfTest, ChecksGiveTheirMessagesTogether)
{
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QString mensagem;
    };
    const Caso casos[] = {
        {"a branch, a region and a series asked for, none given",
         [&] {
             for (const char *c : {"ckFilial", "ckRegiao", "ckSerie"})
                 W<QCheckBox>(c)->setChecked(true);
         },
         u"Informe a filial!\nInforme a região!\nInforme a série!\n"_s},
        {"a period without dates",
         [&] { W<QCheckBox>("ckPeriodo")->setChecked(true); },
         u"Selecione a data inicial!\nSelecione a data final!\n"_s},
        {"a period ending before it starts",
         [&] {
             // Abril sets 1 to 30 April and the end is then moved back to 31 March, leaving both
             // dates filled but reversed.
             Abril();
             W<QDateEdit>("dtAte")->setDate(QDate(2026, 3, 31));
         },
         u"Data inicial não pode ser maior que a final!\n"_s},
        {"a lower postal bound without suffix", [&] { Cep(u"01310"_s, QString(), u"01310"_s, u"999"_s); },
         u"Preencha corretamente o cep inicial!\n"_s},
        {"postal bounds the wrong way round", [&] { Cep(u"01311"_s, u"000"_s, u"01310"_s, u"999"_s); },
         u"Cep inicial não pode ser maior que o final!\n"_s},
        {"a customer without code",
         [&] {
             // Only the branch half of the customer key is given; the code stays empty from Limpa,
             // and half a key is refused.
             W<QCheckBox>("ckCliente")->setChecked(true);
             DefineValorComboDominio(W<QComboBox>("cbFilCli"), u"001"_s);
         },
         u"Preencha corretamente os dados do cliente!\n"_s},
        {"a nature not chosen", [&] { W<QCheckBox>("ckNatureza")->setChecked(true); },
         u"Selecione a Naturaza da Operação!\n"_s},
    };
    for (const Caso &c : casos) {
        Limpa();
        c.prepara();
        dialogo->Pesquisar();
        // One list entry is expected even when several checks fail: the lines are joined in a
        // single box, each ending in a line break. A refused search must also leave the query
        // closed and the search button usable.
        EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem}) << c.nota;
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Erro"_s) << c.nota;
        EXPECT_FALSE(dm->qr_DinGrupo->Active()) << c.nota;
        EXPECT_TRUE(W<QPushButton>("btPesquisar")->isEnabled()) << c.nota;
    }
}

TEST_F(GrupoNfTest, OnlySeriesOrNatureAsksBeforeASlowSearch)
{
    const QString pergunta = u"Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"_s;
    Limpa();
    W<QCheckBox>("ckSerie")->setChecked(true);
    // findText matches the whole text by default, so the trailing blank of the series is needed;
    // without it the index would be -1 and nothing would be chosen.
    W<QComboBox>("cbSerie")->setCurrentIndex(W<QComboBox>("cbSerie")->findText(u"2 "_s));
    respostas.Queue(mb::IDNO);
    dialogo->Pesquisar();
    EXPECT_EQ(respostas.Texts(), QStringList{pergunta});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Pesquisar"_s);
    EXPECT_FALSE(dm->qr_DinGrupo->Active());
    // Answering No left the filters as they were, so the same search is repeated with only the
    // answer changed.
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    dialogo->Pesquisar();
    // No period is set here, so 123456 appears although the April search in the next test does not
    // list it.
    EXPECT_EQ(Notas(), (QStringList{u"123456"_s, u"777"_s}));

    Limpa();
    W<QCheckBox>("ckNatureza")->setChecked(true);
    W<QComboBox>("cbNatureza")->setCurrentIndex(W<QComboBox>("cbNatureza")->findText(u"REMESSA PARA ENTREGA"_s));
    respostas.Queue(mb::IDYES);
    dialogo->Pesquisar();
    EXPECT_EQ(respostas.Texts(), QStringList{pergunta});
    EXPECT_EQ(Notas(), QStringList{u"5006"_s});

    // a branch narrows the search: no question
    Limpa();
    W<QCheckBox>("ckFilial")->setChecked(true);
    DefineValorComboDominio(W<QComboBox>("cbFilial"), u"002"_s);
    W<QCheckBox>("ckSerie")->setChecked(true);
    W<QComboBox>("cbSerie")->setCurrentIndex(W<QComboBox>("cbSerie")->findText(u"2 "_s));
    // No answer is queued, and the empty message list below proves that the question was not
    // asked.
    dialogo->Pesquisar();
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_TRUE(Notas().contains(u"777"_s));
}

TEST_F(GrupoNfTest, EachFilterFindsItsNotesOncePerNote)
{
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QStringList notas;
    };
    const Caso casos[] = {
        // every April note once, the one with two cancelled lines too
        {"April", [] {}, {u"123"_s, u"5006"_s, u"5007"_s, u"5008"_s, u"777"_s}},
        // notes no active line holds: free, cancelled once, cancelled twice
        {"still without manifest", [&] { W<QCheckBox>("ckSemRomaneio")->setChecked(true); },
         {u"123"_s, u"5006"_s, u"5007"_s}},
        {"branch 002",
         [&] {
             W<QCheckBox>("ckFilial")->setChecked(true);
             DefineValorComboDominio(W<QComboBox>("cbFilial"), u"002"_s);
         },
         {u"777"_s}},
        {"region typed in part",
         [&] {
             W<QCheckBox>("ckRegiao")->setChecked(true);
             // The text is typed, not picked from the list, so a partial name with the % wildcard
             // can reach the search.
             W<QComboBox>("cbRegiao")->setEditText(u"NOR%"_s);
         },
         {u"5006"_s, u"5007"_s, u"777"_s}},
        // postal code and suffix as text: the code alone sorts before the lower bound
        {"postal range", [&] { Cep(u"01310"_s, u"000"_s, u"01310"_s, u"999"_s); }, {u"123"_s, u"5008"_s}},
        {"customer typed by code",
         [&] {
             W<QCheckBox>("ckCliente")->setChecked(true);
             DefineValorComboDominio(W<QComboBox>("cbFilCli"), u"001"_s);
             W<QLineEdit>("edCodCli")->setText(u"202"_s);
             // setText does not emit editingFinished, so the signal is sent by hand to make the
             // dialog pad the code and look up the name.
             Q_EMIT W<QLineEdit>("edCodCli")->editingFinished();
         },
         {u"5006"_s, u"777"_s}},
    };
    for (const Caso &c : casos) {
        Limpa();
        // Each case narrows the April period. Branch 002, for example, cuts the five April notes
        // down to 777 alone.
        Abril();
        c.prepara();
        dialogo->Pesquisar();
        EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nota << respostas.Texts().join(u'|').toStdString();
        EXPECT_EQ(Notas(), c.notas) << c.nota;
    }
    // This relies on the customer case being the last in the table, since another round of Limpa
    // would have emptied the box. "202" has been padded with blanks to six characters, and the
    // name below must come through with its apostrophes intact.
    EXPECT_EQ(W<QLineEdit>("edCodCli")->text(), u"   202"_s);
    EXPECT_EQ(W<QLineEdit>("edNomCli")->text(), u"JOANA D'AVILA D'AVILA"_s);

    // the consumer partner of the configuration is never listed; nothing found is said
    suite->Exec(u"UPDATE tt_cfg SET vc_filcli = '001', vc_codcli = '   201'"_s);
    Limpa();
    Abril();
    // The same range gave notes 123 and 5008 above. With customer 201 set as the consumer partner
    // both drop out, so the search ends empty.
    Cep(u"01310"_s, u"000"_s, u"01310"_s, u"999"_s);
    dialogo->Pesquisar();
    // The setting is undone right after the search because the database is shared by the whole
    // suite.
    suite->Exec(u"UPDATE tt_cfg SET vc_filcli = NULL, vc_codcli = NULL"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum dado encontrado para a condição."_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
    EXPECT_FALSE(dm->qr_DinGrupo->Active());
    EXPECT_FALSE(W<DBGrid>("grdNotas")->isEnabled());
}

TEST_F(GrupoNfTest, MarksOkAndCancel)
{
    Limpa();
    Abril();
    dialogo->Pesquisar();
    ASSERT_EQ(Notas().size(), 5);
    // the filters are locked while a result shows
    EXPECT_FALSE(W<QCheckBox>("ckPeriodo")->isEnabled());
    EXPECT_FALSE(W<QDateEdit>("dtDe")->isEnabled());
    EXPECT_FALSE(W<QPushButton>("btPesquisar")->isEnabled());
    Query &q = *dm->qr_DinGrupo;
    // Gives one letter per row in the query's own order, T for marked and F for unmarked. It moves
    // the cursor to the end, so a row has to be selected again after each call.
    const auto marcas = [&] {
        QString r;
        for (q.First(); !q.Eof(); q.Next())
            r += q.FieldByName(u"MARCADO"_s).AsString();
        return r;
    };
    W<QPushButton>("btInverter")->click();
    EXPECT_EQ(marcas(), u"TTTTT"_s);
    W<QPushButton>("btDesmarcar")->click();
    EXPECT_EQ(marcas(), u"FFFFF"_s);
    // Record numbers count from 1 and grid rows from 0: record 2 is the second letter of "FTFFF"
    // and row 1 in the bold check below.
    q.SetRecNo(2);
    dialogo->AlternaMarca();
    EXPECT_EQ(marcas(), u"FTFFF"_s);
    EXPECT_TRUE(W<DBGrid>("grdNotas")->CellColors(1, 1, false).bold);
    EXPECT_FALSE(W<DBGrid>("grdNotas")->CellColors(0, 1, false).bold);
    SalvaTela(dialogo, u"frmGrupoNf"_s);

    // Cancel asks for the marks; No keeps the result
    respostas.Queue(mb::IDNO);
    // Escape in the grid takes the same path as the Cancel button, including the question about
    // unsaved marks.
    QTest::keyClick(W<DBGrid>("grdNotas"), Qt::Key_Escape);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Dados alterados. Deseja abandonar alterações?"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Abandono de Alteração"_s);
    EXPECT_TRUE(q.Active());
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    W<QPushButton>("btCancelar")->click();
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(W<QCheckBox>("ckPeriodo")->isEnabled());
    EXPECT_TRUE(W<QDateEdit>("dtDe")->isEnabled());
    EXPECT_TRUE(W<QPushButton>("btPesquisar")->isEnabled());

    // OK: a chosen row, else said; the result stays open for the caller
    SetModalRunner([&](QDialog &d) {
        // The runner stands in for the modal loop and plays the user. Starting from Rejected means
        // that a true result from SelecionaNotas can only come from the dialog accepting.
        d.setResult(QDialog::Rejected);
        dialogo->Pesquisar();
        W<QPushButton>("btOK")->click();   // no row taken yet
        dm->qr_DinGrupo->SetRecNo(2);       // the grid's cursor: the selection
        // This button marks every row, not just the current one, as the five T's checked below
        // show.
        W<QPushButton>("btMarcar")->click();
        dialogo->Confirmar();
        return d.result();
    });
    respostas.Clear();
    EXPECT_TRUE(dialogo->SelecionaNotas());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhuma nota foi selecionada"_s});
    // Five rows are marked and this is still false, so it does not follow from the number of
    // marks.
    EXPECT_FALSE(dialogo->MultiSelecao());
    EXPECT_TRUE(dm->qr_DinGrupo->Active());
    EXPECT_EQ(marcas(), u"TTTTT"_s);
    EXPECT_FALSE(W<QPushButton>("btMarcar")->isEnabled());
    EXPECT_FALSE(dialogo->FilialSelecionada().isEmpty());
}

TEST_F(GrupoNfTest, PostalAndCustomerBoxesTakeDigitsOnly)
{
    Limpa();
    W<QCheckBox>("ckCep")->setChecked(true);
    W<QCheckBox>("ckCliente")->setChecked(true);
    for (const char *nome : {"edCepDe", "edLogDe", "edCodCli"}) {
        auto *e = W<QLineEdit>(nome);
        e->setFocus();
        // Of the five keys only 1 and 2 stay; the letters and the hyphen are dropped.
        QTest::keyClicks(e, u"a1-b2"_s);
        EXPECT_EQ(e->text(), u"12"_s) << nome;
        // Backspace arrives as a key press like the others, so the digit filter has to let it
        // through for the user to correct an entry.
        QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(e->text(), u"1"_s) << nome;
    }
}
