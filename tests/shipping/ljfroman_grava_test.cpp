// The save of the manifest screen and the printed manifest, offscreen on the real server: a
// new manifest written in one transaction and seen from another session, the checks of the
// header and the lines, the supervisor for lines un-delivered or cancelled, a failed write
// that leaves nothing and keeps the edits, a line another station changed meanwhile, two
// stations saving one sale at once; "Salva e Imprime" with the built-in layout in the chosen
// order and with a layout file, and the sales the sheet leaves out.
#include "shipping/romaneio_tela.h"

#include "platform/folders.h"
#include "platform/report/output.h"
#include "platform/report/template.h"
#include "shell/ljfprinc.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"
#include "shipping/ljrroman.h"
#include "support/loopbackproxy.h"
#include "support/outrasessao.h"
#include "support/print.h"
#include "support/screenshot.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <future>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Saves manifests through the screen and judges each save by the rows in the database as well as
// by what the screen keeps. A test opens a manifest with NovoComNotas or AbreNumero, edits it,
// presses F12 through Grava, and then reads the boxes in respostas and the rows through Linhas or
// Banco. A refused save leaves the screen in edit, so a table of cases calls Desfaz before the
// next one. EstacaoB adds a second screen on its own session; it shares the program-wide pointers
// dmRomaneio and frmRomaneio, which must point back at the first station. The demo store and print
// tests derive from this class and fill the same suite pointer with their own data.
class GravaRomaneioTest : public TelaRomaneioBase {
protected:
    static void SetUpTestSuite() { suite = SuiteNotasRomaneio(u"romaneio_grava"_s); }
    // The derived classes inherit this and assign the same static pointer, so it is deleted and
    // set to null at the end of each class before the next one fills it.
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    DatabaseSuite &Suite() const override { return *suite; }

    // F12 on the screen.
    void Grava()
    {
        // Emptied first, so the texts read after a save come from that save alone.
        respostas.Clear();
        // The key goes to the driver's branch field when it can take keys, and otherwise to the
        // window itself, so F12 also arrives while that field is disabled.
        QTest::keyClick(W<QWidget>("DBFILMOT")->isEnabled() ? W<QWidget>("DBFILMOT") : static_cast<QWidget *>(tela),
                        Qt::Key_F12);
    }
    // A new manifest of driver 001/205 with these notes from the NF group dialog.
    QString NovoComNotas(const QStringList &notas)
    {
        NovoComMotorista();
        // Must be set before the click, because the NF group dialog is answered from this list
        // while the click is still running.
        notasDoGrupo = notas;
        W<QPushButton>("BtnGrupo")->click();
        // The number is given when the manifest is started, before any save, so a test can use it
        // to prove that nothing was written under it.
        return Cabecalho("SEQUEN");
    }
    // A sale of April on no manifest, its number n (also its key), to customer 001/201.
    static QString Venda(int n)
    {
        // The number n serves as key, note number and value. PostgreSQL's lpad cuts a text longer
        // than the width, so n must keep to 6 digits: 60001 gives the note " 60001" and the key "
        // 60001".
        suite->Exec(u"INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli, filent, "
                    u"endent, vlrliq) VALUES ('001', lpad('%1', 10), '001', '1 ', lpad('%1', 6), '2026-04-15 10:00:00', "
                    u"'Q', '001', '   201', '001', 2, %1);"
                    u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov) "
                    u"VALUES ('001', lpad('%1', 10), 1, '001', '    1', 1, 11, 1, %1)"_s.arg(n));
        return QString::number(n);
    }
    QString Linhas(const QString &sequen)
    {
        Query q(&suite->Db());
        // One word per line of the manifest: sale, state, cancel number, delivery mark and
        // supervisor, with "-" for null. "60004:N:0:A:001/11" is an active line of sale 60004,
        // marked A and authorised by user 11 of branch 001. For one sale the descending order puts
        // state N before C.
        q.SQL().SetText(u"SELECT btrim(seqven) || ':' || flgest || ':' || btrim(seqcan) || ':' || coalesce(entreg, '-') "
                        u"|| ':' || coalesce(filalt || '/' || btrim(codalt), '-') FROM tt_iro "
                        u"WHERE codfil = '001' AND sequen = :s::text ORDER BY seqven, flgest DESC"_s);
        q.ParamByName(u"s"_s).SetAsString(sequen);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.Fields(0).AsString();
        return r.join(u' ');
    }

    // Another station: its manifest screen with its data module on a session of its own (the
    // first station's screen stays the program's current one).
    struct OutraEstacao {
        // Declared first so that it is destroyed last; the module runs its queries on this
        // session.
        Connection sessao;
        std::unique_ptr<TdmRomaneio> dm;
        std::unique_ptr<TfrmRomaneio> tela;
        explicit OutraEstacao(const QString &nome) : sessao(nome)
        {
            // Opens the same database as the first station but as a separate session, so each
            // station has transactions and locks of its own.
            sessao.Open(testdb::params(suite->Name()));
            dm = std::make_unique<TdmRomaneio>(sessao);
            tela = std::make_unique<TfrmRomaneio>();
            // The unique_ptr owns the screen, so closing it must not delete it as well.
            tela->setAttribute(Qt::WA_DeleteOnClose, false);
            tela->resize(1100, 640);
            tela->show();
        }
        ~OutraEstacao()
        {
            // The screen goes before the module it works on, and both before the session, whatever
            // the order of the members.
            tela.reset();
            dm.reset();
        }
        void Abre(const QString &numero)
        {
            // The branch is set before the number is left, since the two together identify the
            // manifest. The signal is emitted by hand because setText does not emit
            // editingFinished.
            DefineValorComboDominio(tela->findChild<QComboBox *>(u"EditFilial"_s), u"001"_s);
            auto *e = tela->findChild<QLineEdit *>(u"EditCodigo"_s);
            e->setText(numero);
            Q_EMIT e->editingFinished();
        }
        // In Qt, click does nothing on a disabled button, so a button that is off shows up only in
        // the checks that follow.
        void Botao(const char *nome) { tela->findChild<QPushButton *>(QLatin1String(nome))->click(); }
    };
    std::unique_ptr<OutraEstacao> EstacaoB(const QString &nome)
    {
        auto b = std::make_unique<OutraEstacao>(nome);
        // The new screen takes no module as an argument and works through program-wide pointers.
        // They are pointed back at the first station before the test goes on.
        dmRomaneio = dm;
        frmRomaneio = tela;
        return b;
    }

    static inline DatabaseSuite *suite = nullptr;
};

TEST_F(GravaRomaneioTest, NewManifestWritesHeaderAndLinesInOneGo)
{
    // The server's clock, cut to whole seconds and read before the save, so the time of the save
    // cannot come before it. Using the same clock keeps the test free of any difference with this
    // machine.
    const QString antes = Banco(u"SELECT to_char(agora(), 'YYYY-MM-DD HH24:MI:SS')"_s);
    const QString sequen = NovoComNotas({Venda(60001), Venda(60002)});
    Grava();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_FALSE(tela->Editando());
    EXPECT_FALSE(Itens().Active());   // the lines are closed, the header stays for the sheet
    // seen from another session: the header, open, with the server's time of the save
    EXPECT_EQ(Banco(u"SELECT flgest || codmot || tipmot || filusu || btrim(codusu) FROM tt_rom WHERE codfil = '001' "
                    u"AND sequen = '%1'"_s.arg(sequen)),
              u"A   205O0012"_s);
    // The stamp must fall between the time read before the save and one minute later, which proves
    // it was set by this save.
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tt_rom WHERE sequen = '%1' AND atu_em >= to_date('%2', 'YYYY-MM-DD HH24:MI:SS') "
                    u"AND atu_em < to_date('%2', 'YYYY-MM-DD HH24:MI:SS') + interval '1 minute'"_s.arg(sequen, antes)),
              u"1"_s);
    // Both lines are active with cancel number 0, no delivery mark yet and no supervisor.
    EXPECT_EQ(Linhas(sequen), u"60001:N:0:-:- 60002:N:0:-:-"_s);
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tt_iro WHERE sequen = '%1' AND filusu = '001' AND codusu = '     2' "
                    u"AND datope IS NOT NULL AND atu_em IS NOT NULL"_s.arg(sequen)),
              u"2"_s);
}

TEST_F(GravaRomaneioTest, RefusedSavesWriteNothing)
{
    // One sale is enough for the cases: a refused save registers nothing, so the next case can
    // take the same note again.
    const QString nota = Venda(60003);
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {"neither driver nor carrier",
         [&] {
             // Starts the manifest with the button alone, because NovoComMotorista would fill in
             // the driver this case must lack.
             W<QPushButton>("BtnNovo")->click();
             notasDoGrupo = {nota};
             W<QPushButton>("BtnGrupo")->click();
         },
         {u"Informe o Motorista e/ou Transportadora!"_s}},
        {"a carrier as driver, a driver as carrier",
         [&] {
             NovoComNotas({nota});
             // Customer 204 is a carrier and 205 a driver, each put in the other's place. Both
             // errors must come in one box, a line for each.
             dm->qrRomaneio->FieldByName(u"CODMOT"_s).SetAsString(u"   204"_s);
             dm->qrRomaneio->FieldByName(u"FILTRA"_s).SetAsString(u"001"_s);
             dm->qrRomaneio->FieldByName(u"CODTRA"_s).SetAsString(u"   205"_s);
         },
         {u"Motorista não existe!\nTransportadora não existe!"_s}},
        {"a new manifest without notes", [&] { NovoComMotorista(); }, {u"Inclua no mínimo um item no Romaneio!"_s}},
        {"the plate of another carrier",
         [&] {
             NovoComNotas({nota});
             // The carrier has to be set first, since the plate is checked against the vehicles of
             // that carrier.
             tela->ConfirmaTra(u"001"_s, u"   204"_s);
             dm->qrRomaneio->FieldByName(u"PLACAS"_s).SetAsString(u"XYZ9876"_s);
         },
         {u"Veículo não cadastrado na Transportadora"_s}},
    };
    for (const Caso &c : casos) {
        c.prepara();
        // Read before the save, while the new number is on the screen, to look for it in both
        // tables afterwards.
        const QString sequen = Cabecalho("SEQUEN");
        Grava();
        EXPECT_EQ(respostas.Texts(), c.mensagens) << c.nota;
        EXPECT_TRUE(tela->Editando()) << c.nota;
        EXPECT_EQ(Banco(u"SELECT count(*) FROM tt_rom WHERE sequen = '%1'"_s.arg(sequen)), u"0"_s) << c.nota;
        EXPECT_EQ(Banco(u"SELECT count(*) FROM tt_iro WHERE sequen = '%1'"_s.arg(sequen)), u"0"_s) << c.nota;
        // Leaves the edit that the refused save kept open; the next case has to start a manifest
        // of its own.
        Desfaz();
    }
}

TEST_F(GravaRomaneioTest, UndeliveringOrCancellingAsksASupervisorOnce)
{
    Venda(60004);
    Venda(60005);
    // Manifest 52 starts with 60004 delivered (E) and 60005 not yet (A), so one save can hold both
    // changes that need authority: taking a delivery back and cancelling a line.
    suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filusu, codusu, datope) VALUES "
                u"('001', '        52', '001', '   205', 'O', '001', '     2', '2026-04-08 08:00:00');"
                u"INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg) VALUES "
                u"('001', '        52', '001', '     60004', '         0', 'N', 'E'),"
                u"('001', '        52', '001', '     60005', '         0', 'N', 'A')"_s);
    struct Caso {
        const char *nota;
        bool permissao163;
        QString supervisor;   // empty: the dialog left
        int dialogos;
        QStringList mensagens;
        QString linhas;
    };
    const QString semAlteracao = u"60004:N:0:E:- 60005:N:0:A:-"_s;
    const Caso casos[] = {
        {"the supervisor refused", false, QString(), 1, {u"Alteração não autorizada!"_s}, semAlteracao},
        {"a user with permission 163", true, QString(), 0, {}, u"60004:N:0:A:- 60005:C:"_s},
    };
    for (const Caso &c : casos) {
        // Bits count from 0, so permission 163 is bit 162. The set belongs to the whole session,
        // and each case writes it anew.
        PermissoesSessao.setBit(162, c.permissao163);
        supervisor = c.supervisor;
        dialogosSupervisor = 0;
        AbreNumero(u"52"_s);
        W<QPushButton>("BtnDesmarca")->click();            // 60004 un-delivered
        // Cancelling acts on the current line, so the cursor is moved to 60005 first; the ASSERT
        // keeps the wrong line from being cancelled.
        ASSERT_TRUE(Itens().Locate(u"SEQVEN"_s, u"     60005"_s));
        W<QPushButton>("BtnAtiva")->click();               // 60005 cancelled
        Grava();
        EXPECT_EQ(dialogosSupervisor, c.dialogos) << c.nota;
        EXPECT_EQ(respostas.Texts(), c.mensagens) << c.nota;
        // Only the beginning is compared: after "60005:C:" comes the cancel number, which the save
        // assigns and this test does not set.
        EXPECT_TRUE(Linhas(u"        52"_s).startsWith(c.linhas)) << c.nota << " " << Linhas(u"        52"_s).toStdString();
        // The two outcomes need different cleaning. A refused save is undone on the screen, and an
        // accepted one in the table, so the next pass again finds 60004 as E and 60005 as N.
        if (tela->Editando())
            Desfaz();
        else
            suite->Exec(u"UPDATE tt_iro SET entreg = 'E' WHERE sequen = '        52' AND seqven = '     60004';"
                        u"UPDATE tt_iro SET flgest = 'N', seqcan = '         0' WHERE sequen = '        52' "
                        u"AND seqven = '     60005'"_s);
    }

    // without the permission: one prompt for both lines, and both carry the supervisor
    PermissoesSessao.setBit(162, false);
    // With a supervisor's name the dialog is answered and the save goes on. Two lines need
    // authority, yet the count below must be 1.
    supervisor = u"SUPERVISOR"_s;
    dialogosSupervisor = 0;
    AbreNumero(u"52"_s);
    W<QPushButton>("BtnDesmarca")->click();
    ASSERT_TRUE(Itens().Locate(u"SEQVEN"_s, u"     60005"_s));
    W<QPushButton>("BtnAtiva")->click();
    Grava();
    EXPECT_EQ(dialogosSupervisor, 1);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    const QString linhas = Linhas(u"        52"_s);
    // The supervisor's branch and code, 001/11, are stored on the line un-delivered here and on
    // the cancelled one in the check below.
    EXPECT_TRUE(linhas.startsWith(u"60004:N:0:A:001/11 60005:C:"_s)) << linhas.toStdString();
    EXPECT_TRUE(linhas.endsWith(u":A:001/11"_s)) << linhas.toStdString();
}

TEST_F(GravaRomaneioTest, AFailedWriteLeavesNothingAndKeepsTheEdits)
{
    // The trigger refuses only sale 60007, the second of the two, so the save can fail after part
    // of it was already sent. Zero rows in both tables then prove that everything was rolled back.
    suite->Exec(uR"(CREATE FUNCTION tr_recusa_linha() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN RAISE EXCEPTION 'linha recusada pelo teste'; END $$;
        CREATE TRIGGER tr_recusa_linha BEFORE INSERT ON tt_iro FOR EACH ROW
          WHEN (NEW.seqven = '     60007') EXECUTE FUNCTION tr_recusa_linha();)"_s);
    const QString sequen = NovoComNotas({Venda(60006), Venda(60007)});
    Grava();
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().first().contains(u"linha recusada pelo teste"_s)) << respostas.Texts().first().toStdString();
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tt_rom WHERE sequen = '%1'"_s.arg(sequen)), u"0"_s);
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tt_iro WHERE sequen = '%1'"_s.arg(sequen)), u"0"_s);
    EXPECT_TRUE(tela->Editando());
    // The pending changes must survive the failure, not just the rows in view, because the second
    // save below has to write them all.
    EXPECT_TRUE(tela->TemAlteracoes());
    EXPECT_EQ(Itens().RecordCount(), 2);
    EXPECT_EQ(Cabecalho("CODMOT"), u"   205"_s);

    // the same edits saved once the line is accepted
    suite->Exec(u"DROP TRIGGER tr_recusa_linha ON tt_iro; DROP FUNCTION tr_recusa_linha()"_s);
    Grava();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    // Looked up by the number read before the failure: the second save writes the same manifest
    // and does not take a new number.
    EXPECT_EQ(Linhas(sequen), u"60006:N:0:-:- 60007:N:0:-:-"_s);
}

TEST_F(GravaRomaneioTest, ATypedNoteIsSavedWithItsManifest)
{
    // After setval with 140 the next value of the sequence is 141, which lets the test write out
    // the expected number in full.
    suite->Exec(u"SELECT setval('sqrom', 140)"_s);
    const QString nota = Venda(60020);
    NovoComMotorista();
    ASSERT_EQ(Cabecalho("SEQUEN"), u"       141"_s);
    DigitaNota(u"001"_s, u"1"_s, u"001"_s, nota);
    // Confirms that the typed document was resolved to its sale; with no line there would be
    // nothing to prove in the save.
    ASSERT_EQ(Item("SEQVEN"), u"     60020"_s);
    // O&K (F12) with the focus still in the grid
    W<DBGrid>("gdItens")->setFocus();
    Grava();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_FALSE(tela->Editando());
    // read by another session: the manifest and its active line, written by the creator
    EXPECT_EQ(Banco(u"SELECT codfil || '|' || sequen || '|' || codmot FROM tt_rom WHERE sequen = '       141'"_s),
              u"001|       141|   205"_s);
    EXPECT_EQ(Banco(u"SELECT codfil || '|' || sequen || '|' || flgest || '|' || seqcan || '|' || filusu || '|' || codusu"
                    u" FROM tt_iro WHERE filven = '001' AND seqven = '     60020'"_s),
              u"001|       141|N|         0|001|     2"_s);
}

TEST_F(GravaRomaneioTest, TheSameNoteTwiceIsRefusedAtOnceNamingIt)
{
    const QString nota = Venda(60021);
    NovoComMotorista();
    const QString sequen = Cabecalho("SEQUEN");
    DigitaNota(u"001"_s, u"1"_s, u"001"_s, nota);
    ASSERT_EQ(Item("SEQVEN"), u"     60021"_s);
    // the same note marked in the NF group dialog, beside another one
    const QString outra = Venda(60024);
    // One repeated note and one new note in the same choice: the repeated one is named and
    // refused, the other is added, so the count goes from 1 to 2.
    notasDoGrupo = {nota, outra};
    respostas.Clear();
    W<QPushButton>("BtnGrupo")->click();
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"A Nota Fiscal da Venda 001-1-001/60021 já está registrada neste romaneio."_s});
    EXPECT_EQ(Itens().RecordCount(), 2);
    // and again: nothing is added
    notasDoGrupo = {nota};
    // The second refusal has the same text as the first, so the list must be emptied to show that
    // it was raised again.
    respostas.Clear();
    W<QPushButton>("BtnGrupo")->click();
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"A Nota Fiscal da Venda 001-1-001/60021 já está registrada neste romaneio."_s});
    EXPECT_EQ(Itens().RecordCount(), 2);
    Grava();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    // Each sale has a single row, so the refused repeats left no trace for the save to write.
    EXPECT_EQ(Linhas(sequen), u"60021:N:0:-:- 60024:N:0:-:-"_s);
}

// Two stations, each with its screen on a session of its own, open one manifest; one saves a
// change of a line, then the other saves its own change of that line.
TEST_F(GravaRomaneioTest, ALineAnotherStationChangedRefusesTheSaveNamingItsNote)
{
    // With the permission the supervisor dialog stays away, and the only thing that can stop a
    // save here is the other station's change.
    PermissoesSessao.setBit(162);
    auto b = EstacaoB(u"estacao_b_romaneio"_s);
    TfrmRomaneio *telaB = b->tela.get();
    TdmRomaneio *dmB = b->dm.get();
    const auto botaoB = [&](const char *nome) { b->Botao(nome); };

    struct Caso {
        const char *nota;
        QString numero;
        std::function<void()> estacaoB;   // B's change, saved
        std::function<void()> estacaoA;   // A's change of the same line
        QString venda;                    // the note named
        QString linhasDepois;             // as B left them
    };
    const Caso casos[] = {
        {"B cancels the line A marks delivered", u"56"_s,
         [&] {
             ASSERT_TRUE(dmB->qrItem->Locate(u"SEQVEN"_s, u"     60025"_s));
             botaoB("BtnAtiva");
         },
         [&] { W<QPushButton>("BtnMarca")->click(); }, u"60025"_s, u"60025:C:"_s},
        {"B marks delivered the line A cancels", u"57"_s, [&] { botaoB("BtnMarca"); },
         [&] {
             ASSERT_TRUE(Itens().Locate(u"SEQVEN"_s, u"     60027"_s));
             W<QPushButton>("BtnAtiva")->click();
         },
         u"60027"_s, u"60027:N:0:E:-"_s},
    };
    // Runs on across the cases, two sales for each: 60025 and 60026 go on manifest 56, 60027 and
    // 60028 on 57.
    int n = 60025;
    for (const Caso &c : casos) {
        const QString sequen = c.numero.rightJustified(10, u' ');
        suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filusu, codusu, datope) VALUES "
                    u"('001', '%1', '001', '   205', 'O', '001', '     2', '2026-04-08 08:00:00');"_s.arg(sequen));
        for (int i = 0; i < 2; ++i, ++n) {
            Venda(n);
            suite->Exec(u"INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg) VALUES "
                        u"('001', '%1', '001', lpad('%2', 10), '         0', 'N', 'A')"_s.arg(sequen).arg(n));
        }
        // Both stations open the manifest before either changes it, so A goes on working from the
        // lines as they were before B's save.
        AbreNumero(c.numero);
        b->Abre(c.numero);
        c.estacaoB();
        // The pictures are taken in the first case only, with the second tab in front.
        if (&c == &casos[0]) {
            telaB->findChild<QTabWidget *>(u"PageControl"_s)->setCurrentIndex(1);
            SalvaTela(telaB, u"frmRomaneio_linha_alterada_estacao_b"_s);
        }
        // The key is sent straight to B's screen, because Grava presses F12 on the first
        // station's.
        QTest::keyClick(telaB->findChild<QWidget *>(u"DBFILMOT"_s), Qt::Key_F12);
        ASSERT_TRUE(respostas.Texts().isEmpty()) << c.nota << respostas.Texts().join(u'|').toStdString();
        ASSERT_FALSE(telaB->Editando()) << c.nota;
        // Taken after B's save and before A's change. Finding the same text after A's save proves
        // that A wrote nothing, to this line or to the other.
        const QString antes = Linhas(sequen);
        EXPECT_TRUE(antes.contains(c.linhasDepois)) << c.nota << antes.toStdString();

        c.estacaoA();
        // State and delivery mark of each line as A sees them after its change, such as "NE" for
        // an active line marked delivered. The refused save must leave this list as it is.
        const QStringList editadas = [&] {
            QStringList l;
            for (Itens().First(); !Itens().Eof(); Itens().Next())
                l << Item("FLGEST") + Item("ENTREG");
            return l;
        }();
        Grava();
        EXPECT_EQ(respostas.Texts(),
                  QStringList{u"O romaneio 001/"_s + c.numero + u" foi alterado em outra estação: a Nota Fiscal da "
                              u"Venda 001-1-001/"_s + c.venda + u" mudou depois que o romaneio foi aberto. Nada foi "
                              u"gravado; abra o romaneio novamente para refazer as alterações."_s})
            << c.nota;
        EXPECT_EQ(Linhas(sequen), antes) << c.nota;
        // A's edits stay on its screen
        EXPECT_TRUE(tela->Editando()) << c.nota;
        QStringList naTela;
        for (Itens().First(); !Itens().Eof(); Itens().Next())
            naTela << Item("FLGEST") + Item("ENTREG");
        EXPECT_EQ(naTela, editadas) << c.nota;
        if (&c == &casos[0]) {
            W<QTabWidget>("PageControl")->setCurrentIndex(1);
            SalvaTela(tela, u"frmRomaneio_linha_alterada_estacao_a"_s);
        }
        Desfaz();
    }
    // B's screen, module and session are gone from here on, so the program-wide module pointer is
    // set to this station's again before TearDown.
    b.reset();
    dmRomaneio = dm;
    PermissoesSessao.setBit(162, false);
}

TEST_F(GravaRomaneioTest, TwoStationsSavingOneSaleOneWinsTheOtherNamesIt)
{
    const QString sequen = NovoComNotas({Venda(60009)});
    // Identifies this station's database session, so that the other thread can see when it is
    // waiting.
    const int pid = suite->Geral().BackendPid();
    // Keeps this station from saving until the other one has inserted its line; otherwise the save
    // could finish first and nothing would collide.
    std::promise<void> inseriu;
    std::future<void> inseriuFuturo = inseriu.get_future();
    // the other station puts the same sale on its manifest and commits once this station
    // waits for it
    testdb::OutraSessao outra(suite->Name(), [&](Connection &c) {
        c.StartTransaction();
        // Inserted but not yet committed: other sessions cannot see the line, and a conflicting
        // insert has to wait for this transaction to end.
        c.ExecuteDirect(u"INSERT INTO tt_rom (codfil, sequen, filusu, codusu) VALUES ('001', '        70', '001', '     3');"
                        u"INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest) VALUES "
                        u"('001', '        70', '001', '     60009', '         0', 'N')"_s);
        inseriu.set_value();
        // Polls until the server reports a lock this station's session has asked for and not got.
        // Only then is the commit made, so the save collides while writing, where a look at the
        // table beforehand would have found nothing.
        for (;;) {
            Query q(&c);
            q.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"_s);
            q.ParamByName(u"p"_s).SetValue(pid);
            q.Open();
            if (q.Fields(0).AsInteger() > 0)
                break;
        }
        c.Commit();
        return u"gravou"_s;
    });
    inseriuFuturo.wait();
    Grava();
    // The word is returned after the commit, so it also proves the other station finished its
    // part.
    EXPECT_EQ(outra.Resultado(), u"gravou"_s);
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"A Nota Fiscal da Venda 001-1-001/60009 está registrada para o romaneio 001/70"_s});
    EXPECT_TRUE(tela->Editando());
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tt_rom WHERE sequen = '%1'"_s.arg(sequen)), u"0"_s);
    // One active line for the sale, on manifest 70; this station's own line was rolled back with
    // its header.
    EXPECT_EQ(Banco(u"SELECT string_agg(btrim(sequen), ',') FROM tt_iro WHERE seqven = '     60009' AND flgest = 'N'"_s),
              u"70"_s);
    Desfaz();
}

// Two stations, each with its screen on a session of its own, open one manifest and import the
// same note from the NF group dialog; the first saves it. The second's save names the note and
// says to open the manifest again, its line kept on the screen.
TEST_F(GravaRomaneioTest, TwoStationsImportingOneNoteIntoOneManifestNameIt)
{
    const QString nota = Venda(60030);
    suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filusu, codusu, datope) VALUES "
                u"('001', '        58', '001', '   205', 'O', '001', '     2', '2026-04-08 08:00:00')"_s);
    auto b = EstacaoB(u"estacao_b_importa"_s);
    TfrmRomaneio *telaB = b->tela.get();
    TdmRomaneio *dmB = b->dm.get();
    b->Abre(u"58"_s);
    AbreNumero(u"58"_s);
    ASSERT_TRUE(tela->Editando());
    ASSERT_TRUE(telaB->Editando());

    // The list answers the dialog on both stations, so each adds the note to its screen while the
    // table still has no line for it.
    notasDoGrupo = {nota};
    W<QPushButton>("BtnGrupo")->click();
    b->Botao("BtnGrupo");
    ASSERT_EQ(dmB->qrItem->RecordCount(), 1);
    Grava();
    ASSERT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();

    // B saves by a key press and not through Grava, so the list has to be emptied here.
    respostas.Clear();
    QTest::keyClick(telaB->findChild<QWidget *>(u"DBFILMOT"_s), Qt::Key_F12);
    // The sale is on this same manifest, so the message asks to open it again. When the sale was
    // taken by a different manifest, the message names that one instead.
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"O romaneio 001/58 foi alterado em outra estação: a Nota Fiscal da Venda 001-1-001/60030 já "
                          u"foi registrada nele. Nada foi gravado; abra o romaneio novamente para refazer as alterações."_s});
    EXPECT_TRUE(telaB->Editando());
    ASSERT_EQ(dmB->qrItem->RecordCount(), 1);
    EXPECT_EQ(dmB->qrItem->FieldByName(u"SEQVEN"_s).AsString(), u"     60030"_s);
    telaB->findChild<QTabWidget *>(u"PageControl"_s)->setCurrentIndex(1);
    SalvaTela(telaB, u"frmRomaneio_nota_gravada_em_outra_estacao"_s);
    // Still the single line the first station saved, with nothing from B beside it.
    EXPECT_EQ(Linhas(u"        58"_s), u"60030:N:0:-:-"_s);
    b.reset();
    dmRomaneio = dm;
}

// The network froze under a save: the layer gave the session up, but the server kept it, idle in
// the save's transaction and holding the manifest's rows. The user's next save is not held by
// that session of the station's own: connecting again ends it.
TEST_F(GravaRomaneioTest, AStationsOwnDeadSessionDoesNotHoldItsNextSave)
{
    const QString sequen = u"        59"_s;
    Venda(60031);
    suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filusu, codusu, datope) VALUES "
                u"('001', '%1', '001', '   205', 'O', '001', '     2', '2026-04-08 08:00:00');"
                u"INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg) VALUES "
                u"('001', '%1', '001', '     60031', '         0', 'N', 'A')"_s.arg(sequen));
    // the station's shared database through a network that can freeze, with the window's limits
    testdb::LoopbackProxy proxy(testdb::cluster().port);
    ConnectionParams p = proxy.Params(testdb::params(suite->Name()));
    // Short limits, 2 seconds for a statement and 1 for a lock, so that the frozen save gives up
    // in a time a test can wait for.
    p.statementTimeoutMs = 2000;
    p.lockTimeoutMs = 1000;
    Connection &geral = suite->Geral();
    // The shared connection is closed and opened again through the proxy; the modules go on using
    // the same object and do not notice the change of route.
    geral.Close();
    geral.Open(p);
    // Runs on any way out, a failed ASSERT included, and puts the shared connection back on the
    // direct route. Declared after the proxy, it runs before the proxy is destroyed.
    const auto direta = qScopeGuard([&] {
        geral.Close();
        geral.Open(testdb::params(suite->Name()));
    });
    AbreNumero(u"59"_s);
    ASSERT_TRUE(tela->Editando());
    W<QPushButton>("BtnMarca")->click();
    // Read before the save, because the second save goes out on a new session with another number.
    const int pid = geral.BackendPid();

    // frozen as the save writes the header: the window gives the session up past its limit
    proxy.StrandAt("UPDATE TT_ROM SET");
    Grava();
    EXPECT_EQ(respostas.Texts(), QStringList{kConnectionLostMessage});
    EXPECT_TRUE(tela->Editando());
    // Confirms the setting the test needs: the old session is still there with its transaction
    // open, so the next save could be held by its locks.
    EXPECT_EQ(Banco(u"SELECT state FROM pg_stat_activity WHERE pid = %1"_s.arg(pid)), u"idle in transaction"_s);

    // the user saves again: saved, the old session gone
    Grava();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_FALSE(tela->Editando());
    EXPECT_EQ(Banco(u"SELECT count(*) FROM pg_stat_activity WHERE pid = %1"_s.arg(pid)), u"0"_s);
    // The delivery mark reached the table, so the second save wrote the edit kept from the first.
    EXPECT_EQ(Linhas(sequen), u"60031:N:0:E:-"_s);
}

// The demo store's note 3001 of customer 301, who has an address 1 registered by each of two
// branches, on a stored manifest.
class RomaneioLojaDemoTest : public GravaRomaneioTest {
protected:
    // Hides the set-up of the base class, so these tests get only this database. The two scripts
    // run in the listed order, on top of the manifest fixtures.
    static void SetUpTestSuite()
    {
        suite = SuiteRomaneios(u"romaneio_loja_demo"_s);
        for (const char *demo : {"db/demo/140_davs_notas_lotes.sql", "db/demo/190_manutencao_notas.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(demo)));
    }
};

TEST_F(RomaneioLojaDemoTest, AStoredNoteOfACustomerWithAnAddressInTwoBranchesIsListedAndSavedOnce)
{
    suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filusu, codusu, datope) VALUES "
                u"('001', '        60', '001', '   205', 'O', '001', '     2', '2026-03-21 08:00:00');"
                u"INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg, filcli, codcli) VALUES "
                u"('001', '        60', '001', '      3001', '         0', 'N', 'A', '001', '   301')"_s);
    AbreNumero(u"60"_s);
    ASSERT_TRUE(tela->Editando());
    // A search for the address by customer and number alone would match both branches and list the
    // line twice; one row shows that the branch is part of the match.
    EXPECT_EQ(Itens().RecordCount(), 1);
    // address 1 of the customer's own branch
    EXPECT_EQ(Item("ENDERE"), u"RUA DOS ANDRADAS"_s);
    W<QPushButton>("BtnMarca")->click();
    Grava();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_FALSE(tela->Editando());
    // One line, marked delivered: the second address did not multiply the row in the save either.
    EXPECT_EQ(Banco(u"SELECT count(*) || ':' || min(entreg) FROM tt_iro WHERE codfil = '001' AND sequen = '        60'"_s),
              u"1:E"_s);
}

// ---------------------------------------------------------------- the printed manifest

class ImprimeRomaneioTest : public GravaRomaneioTest {
protected:
    static void SetUpTestSuite() { suite = SuiteNotasRomaneio(u"romaneio_imprime"_s); }
    void SetUp() override
    {
        // Without the temporary folder the paths below would point nowhere, so the set-up stops
        // here.
        ASSERT_TRUE(pasta_.isValid());
        SetUserDataFolder(pasta_.filePath(u"dados"_s));
        // The configuration is changed before the base SetUp builds the screen, so the layouts are
        // looked for in this test's own folder.
        Query q(&suite->Geral());
        q.SQL().SetText(u"UPDATE tt_cfg SET rbpath = :p::varchar"_s);
        q.ParamByName(u"p"_s).SetAsString(pasta_.filePath(u"RB"_s));
        q.ExecSQL();
        // The program's main window is created before the manifest screen, and TearDown removes it
        // after that screen is gone.
        principal_ = std::make_unique<TfrmMenu>();
        GravaRomaneioTest::SetUp();
        // Answers the dialogs the base class leaves to it. The report window is printed to a PDF
        // whose text is kept for the checks, then accepted; a dialog of another kind is rejected.
        outroDialogo = [this](QDialog &d) {
            auto *v = qobject_cast<TFRMRELATORIOS *>(&d);
            if (!v)
                return int(QDialog::Rejected);
            ++impressoes;
            const QString pdf = pasta_.filePath(u"romaneio.pdf"_s);
            report::PrintToDevice(v->Documento(), u"PDFFile"_s, pdf);
            texto = PrintedPdf(KeepPrint(pdf, nomeImpressao)).Text();
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        // The base takes down the manifest screen first, then the main window goes, and last the
        // data folder returns to its default.
        GravaRomaneioTest::TearDown();
        principal_.reset();
        SetUserDataFolder(QString());
    }
    // The menu entry of that name (also a layout file's) triggered, after the menu was built.
    void Escolhe(const QString &nome)
    {
        TRBPopupMenu *menu = tela->MenuGravacao();
        // Emitted by hand because the menu is never opened here; its layout entries have to exist
        // before the search below.
        Q_EMIT menu->aboutToShow();
        for (QAction *a : menu->findChildren<QAction *>())
            if (a->text() == nome || a->objectName() == nome) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no menu entry " << nome.toStdString();
    }
    // A stored manifest with active lines of these sales.
    void Romaneio(const QString &sequen, const QStringList &vendas)
    {
        // The number and the sales go into the statements as they come, so the caller must pass
        // them already padded to 10 characters.
        QString sql = u"INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filusu, codusu, datope) VALUES "
                      u"('001', '%1', '001', '   205', 'O', '001', '     2', '2026-04-09 08:00:00');"_s.arg(sequen);
        for (const QString &v : vendas)
            sql += u"INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest) VALUES "
                   u"('001', '%1', '001', '%2', '         0', 'N');"_s.arg(sequen, v);
        suite->Exec(sql);
    }

    QTemporaryDir pasta_;
    std::unique_ptr<TfrmMenu> principal_;
    int impressoes = 0;
    // The name the print is kept under; a test that prints something else sets its own so as not
    // to overwrite another's file.
    QString texto, nomeImpressao = u"rpRomaneio"_s;
};

TEST_F(ImprimeRomaneioTest, SaveAndPrintTheStandardSheetInTheChosenOrder)
{
    // Chosen before the save, as the order is read when the sheet is built; the three customers
    // further down are expected in that order.
    W<QComboBox>("cbOrdem")->setCurrentIndex(2);   // "Cliente"
    const QString sequen = NovoComNotas({u"123"_s, u"5006"_s, u"5007"_s});
    W<QPlainTextEdit>("DBOBSERV")->setPlainText(u"CARGA FRÁGIL"_s);
    // This one menu entry both saves and prints, so the test does not press F12 itself.
    Escolhe(u"MenuItemPadrao"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    ASSERT_EQ(impressoes, 1);
    EXPECT_FALSE(tela->ImprimeAposGravar());   // cleared by the save
    for (const QString &t : {u"Nº DO ROMANEIO:"_s, sequen.trimmed(), u"CARLOS MOTORISTA"_s,
                             u"CARGA FRÁGIL"_s, u"Data da Inclusão:"_s, u"RUA AUGUSTA"_s, u"APTO 12"_s, u"01310"_s,
                             u"3333-4444"_s, u"Versão:"_s})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    // A note stored as rich text must come out as plain words, without its markup on the paper.
    EXPECT_FALSE(texto.contains(u"{\\rtf"_s));
    // one block per note, the customers in alphabetical order
    const qsizetype confeccoes = texto.indexOf(u"CONFECÇÕES ARAPUÃ LTDA"_s);
    const qsizetype joana = texto.indexOf(u"JOANA D'AVILA"_s);
    const qsizetype jose = texto.indexOf(u"JOSE DA SILVA"_s);
    // A name that is missing gives -1, which would pass as "before" the others. Checking the first
    // for 0 or more also covers the other two, since each must be greater.
    EXPECT_GE(confeccoes, 0);
    EXPECT_LT(confeccoes, joana);
    EXPECT_LT(joana, jose);
    EXPECT_EQ(texto.count(u"NF Nº:"_s), 3);
    EXPECT_EQ(Linhas(sequen).count(u":N:"_s), 3);
}

TEST_F(ImprimeRomaneioTest, SalesWithNothingToDeliverAreLeftOut)
{
    // a sale of kit components only, a sale returned in full, a sale returned in part
    suite->Exec(uR"(INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli, vlrliq) VALUES
        ('001', '     50010', '001', '1 ', '  5010', '2026-05-01 10:00:00', 'Q', '001', '   201', 10),
        ('001', '     50011', '001', '1 ', '  5011', '2026-05-01 11:00:00', 'Q', '001', '   202', 20),
        ('001', '     50012', '001', '1 ', '  5012', '2026-05-01 12:00:00', 'Q', '001', '   101', 30),
        ('001', '     50013', '001', '1 ', '  5013', '2026-05-02 12:00:00', 'Q', '001', '   202', -20);
      INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitkit, numori, iteori) VALUES
        ('001', '     50010', 1, '001', '    1', 1, 11, 1, 10, '3', NULL, NULL),
        ('001', '     50011', 1, '001', '    1', 1, 11, 1, 10, NULL, NULL, NULL),
        ('001', '     50011', 2, '001', '    1', 1, 11, 2, 10, NULL, NULL, NULL),
        ('001', '     50012', 1, '001', '    1', 1, 11, 3, 30, NULL, NULL, NULL),
        ('001', '     50013', 1, '001', '    1', 1, 11, -1, -10, NULL, '     50011', 1),
        ('001', '     50013', 2, '001', '    1', 1, 11, -2, -10, NULL, '     50011', 2),
        ('001', '     50013', 3, '001', '    1', 1, 11, -1, -10, NULL, '     50012', 1);)"_s);
    // Sale 50011 has 1 and 2 pieces and the return 50013 takes back 1 and 2, so nothing is left.
    // Sale 50012 has 3 and gets 1 back, so 2 remain. Sale 50010 has only a kit component.
    Romaneio(u"        54"_s, {u"     50010"_s, u"     50011"_s, u"     50012"_s});
    // The query is put together first and opened for one manifest afterwards; the rows are checked
    // here without the printed sheet in between.
    dm->MontaRelatorio(-1);
    dm->AbreRelatorio(u"001"_s, u"        54"_s);
    QStringList vendas;
    for (dm->qrRelatorio->First(); !dm->qrRelatorio->Eof(); dm->qrRelatorio->Next())
        vendas << dm->qrRelatorio->FieldByName(u"SEQUEN"_s).AsString().trimmed() + u'='
                      + QString::number(dm->qrRelatorio->FieldByName(u"QTDMOV"_s).AsFloat()) + u'/'
                      + QString::number(dm->qrRelatorio->FieldByName(u"QTDDEV"_s).AsFloat());
    // Sale, quantity and returned quantity: 3 pieces and -1, the return keeping its minus sign.
    EXPECT_EQ(vendas, QStringList{u"50012=3/-1"_s});
    // Closed so that the print below opens the same query for itself.
    dm->qrRelatorio->Close();

    AbreNumero(u"54"_s);
    nomeImpressao = u"rpRomaneio_devolucoes"_s;
    Escolhe(u"MenuItemPadrao"_s);
    ASSERT_EQ(impressoes, 1);
    EXPECT_EQ(texto.count(u"NF Nº:"_s), 1);
    EXPECT_TRUE(texto.contains(u"5012"_s));
    EXPECT_FALSE(texto.contains(u"5010"_s));
    EXPECT_FALSE(texto.contains(u"5011"_s));
}

TEST_F(ImprimeRomaneioTest, AnAllCancelledManifestPrintsNothing)
{
    AbreNumero(u"50"_s);   // both of its lines cancelled
    Escolhe(u"MenuItemPadrao"_s);
    // The save goes through, but with both lines cancelled the sheet would have no rows, so a
    // message takes the place of the print.
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não há dados para esse relatório."_s});
    EXPECT_EQ(impressoes, 0);
    EXPECT_FALSE(tela->Editando());   // saved all the same
}

TEST_F(ImprimeRomaneioTest, ALayoutFileChosenInTheMenuIsTheOneUsed)
{
    // a layout of the report pack's folder "Romaneios", saved in the template format
    const QString pasta = pasta_.filePath(u"RB/Romaneios"_s);
    ASSERT_TRUE(QDir().mkpath(pasta));
    {
        // A form used only to write the file. It is gone at the end of the block, so its changed
        // label can reach the print only through the template.
        TfrmReportRomaneio form(*dm);
        // The changed label tells the two layouts apart: "CARGA DO DIA:" is in the file alone, and
        // the built-in sheet has "Nº DO ROMANEIO:".
        form.rpRomaneio().FindElement(u"lbRomaneio"_s)->text = u"CARGA DO DIA:"_s;
        report::SaveTemplate(form.rpRomaneio(), pasta + u"/SIMPLES.RTM"_s);
    }
    Romaneio(u"        55"_s, {u"     "_s + Venda(60010)});
    AbreNumero(u"55"_s);
    nomeImpressao = u"rpRomaneio_layout"_s;
    // The menu lists the file by its name without the ".RTM" ending.
    Escolhe(u"SIMPLES"_s);
    ASSERT_EQ(impressoes, 1);
    EXPECT_TRUE(texto.contains(u"CARGA DO DIA:"_s)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(u"Nº DO ROMANEIO:"_s));
    EXPECT_TRUE(tela->MenuGravacao()->findChild<QAction *>(u"MenuItemSalva"_s)->isChecked());
}
