// The save of the load distribution against the real server: the checks and confirmations
// in their order, the payment plans' limits, the partial separations of DAV items and sale
// notes, loads before items, one transaction whose failure undoes the save and keeps the
// orders, database errors in Portuguese, two stations saving the same items or closing a load
// the other changes (only what changed read again), orders committed or undone with the save,
// and the question on closing.
#include "tela_logistica.h"

#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "logistics/ljfmsgcon.h"
#include "platform/data/connection.h"
#include "platform/exception.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"
#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_geral.h"
#include "logistics/ljumsgstr.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <functional>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Edits loads and items on the load distribution screen, presses its buttons and compares the
// messages, the database rows and what is still pending on the screen. A test usually changes rows
// with suite->Exec on a session other than the screen's, reads them in with bt_Atualizar, edits
// through Separa, NoItem and NaCarga, and saves with bt_OK. The recorded messages are cleared just
// before the action under test, and dialogs with their own form are answered by a modal runner. An
// order made with bt_Encomendar opens the screen's transaction early, and OK or undo then decides
// its fate. The tests with two stations open a second screen with Abre.
class GravacaoLogistica : public logistica::TelaLogistica {};

// The label by which items name their load: plate, dash, branch and number. It fits only while the
// load keeps this plate.
const QString kCarga1 = u"ABC1D23-001/1"_s;
const QString kCarga3 = u"DEF4G56-001/3"_s;

TEST_F(GravacaoLogistica, EachCheckStopsWithItsMessageBeforeAnythingIsWritten)
{
    // Taken before any case, this one snapshot serves them all, since no case may write.
    const QStringList antes = Tabelas();
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QString mensagem;
    };
    // Each case breaks one rule and meets those checked before it. The new load, for instance, is
    // given a plate so that the missing driver is what stops it, and the last case picks 4 of the
    // 3 tables.
    const Caso casos[] = {
        {"a load without plate", [&] {
             VisaoCarga(u"1"_s);
             NaCarga("PLACAS", QString());
         },
         u"Faltou informar a placa para a carga 001/1!"_s},
        {"a new load without driver", [&] {
             VisaoCarga(u"1"_s);
             tela->IncluiCarga(u"ABC2E34"_s);
         },
         u"Faltou informar o motorista para a carga 001/%1!"_s},
        {"picked without quantity", [&] {
             Item(u"111"_s);
             NoItem("FLGEST", u"P"_s);
             Item(u"111"_s);
             NoItem("CONTEM", u"0"_s);
         },
         u"Informe quantidade separada para o item NF 1/001-123-1 sem carga definida!"_s},
        {"more picked than to pick", [&] { Separa(u"111"_s, 4, kCarga1); },
         u"Quantidade separada não pode ser maior que quantidade a separar. Verifique o item NF 1/001-123-1 da "
         u"carga ABC1D23-001/1!"_s},
    };
    for (const Caso &c : casos) {
        respostas.Clear();
        c.prepara();
        QString esperada = c.mensagem;
        // The number of a new load is known only after the preparation has run: a SEQUEN of blanks
        // and 101 would turn 001/%1 into 001/101.
        if (esperada.contains(u"%1"_s))
            esperada = esperada.arg(Campo(Cargas(), "SEQUEN").trimmed());
        Clica("bt_OK");
        // The list must hold this one message: a second check or a confirmation after it would
        // fail the comparison.
        EXPECT_EQ(respostas.Texts(), QStringList{esperada}) << c.nota;
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s) << c.nota;
        EXPECT_EQ(Tabelas(), antes) << c.nota;
        // the changes stay for the user to correct
        EXPECT_TRUE(Itens().UpdatesPending() || Cargas().UpdatesPending()) << c.nota;
        EXPECT_TRUE(W<QWidget>("bt_OK")->isEnabled()) << c.nota;
        // Undo asks first; answer 6, Yes, drops the changes so that the next case starts from the
        // stored rows.
        respostas.Queue(6);
        Clica("bt_Desfaz");
    }
}

TEST_F(GravacaoLogistica, ALoadHiddenByTheDayFilterIsCheckedAndWrittenToo)
{
    // Forty days back puts load 3 outside a filter of one day.
    suite->Exec(u"UPDATE tt_rom SET datope = localtimestamp(0) - interval '40 days' WHERE sequen = '         3'"_s);
    Clica("bt_Atualizar");
    VisaoCarga(u"3"_s);
    // The plate is cleared while the load can still be reached; the filter hides it only
    // afterwards.
    NaCarga("PLACAS", QString());
    // the last day's loads only: load 3 leaves the grid, not the save
    W<QSpinBox>("ed_DiasCarga")->setValue(1);
    W<QCheckBox>("ck_DiasCarga")->setChecked(true);
    // Locate sees only the rows the filter lets through, so a failed search proves that the load
    // is hidden.
    ASSERT_FALSE(Cargas().Locate(u"CODFIL;SEQUEN"_s, {u"001"_s, u"         3"_s}));
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Faltou informar a placa para a carga 001/3!"_s});
    // given a plate again, while hidden, it is written
    W<QCheckBox>("ck_DiasCarga")->setChecked(false);
    VisaoCarga(u"3"_s);
    NaCarga("PLACAS", u"ABC2E34"_s);
    W<QCheckBox>("ck_DiasCarga")->setChecked(true);
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(Linhas(u"SELECT placas FROM tt_rom WHERE sequen = '         3'"_s), QStringList{u"ABC2E34"_s});
}

TEST_F(GravacaoLogistica, ClosingTwoLoadsAsksOnceAndNoWritesNothing)
{
    // the sale note's item into load 3, which then has a document and may be closed
    Separa(u"111"_s, 3, kCarga3);
    VisaoCarga(u"3"_s);
    NaCarga("FLGEST", u"F"_s);
    VisaoCarga(u"1"_s);
    NaCarga("FLGEST", u"F"_s);
    const QStringList antes = Tabelas();
    respostas.Clear();
    // Answer 7 is No.
    respostas.Queue(7);
    Clica("bt_OK");
    // Load 3 was closed first, yet the question lists the loads by number and covers both at once.
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"As cargas abaixo serão fechadas: \r\n- 001/1\r\n- 001/3\r\nDeseja prosseguir?"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Confirmar Fechamento de Carga"_s);
    EXPECT_EQ(Tabelas(), antes);
    // No keeps the changes pending, so the next OK can ask about the same two loads again.
    EXPECT_TRUE(Cargas().UpdatesPending());

    respostas.Clear();
    Clica("bt_OK");
    // No answer is queued this time: the question comes once more and the save goes through.
    EXPECT_EQ(respostas.Texts().size(), 1);
    // Linhas gives one text per row, its fields joined by bars and without their padding, so a
    // sequen of nine blanks and 1 reads as 1.
    EXPECT_EQ(Linhas(u"SELECT sequen, flgest FROM tt_rom WHERE sequen IN ('         1', '         3') ORDER BY 1"_s),
              (QStringList{u"1|F"_s, u"3|F"_s}));
    EXPECT_EQ(Linhas(u"SELECT flgest, contem, filrom, seqrom FROM tt_ivo WHERE sequen = '       111'"_s),
              QStringList{u"P|3.0000|001|3"_s});
    // read again, on the items without load, nothing pending
    EXPECT_TRUE(tela->ModoSemCarga());
    EXPECT_FALSE(Itens().UpdatesPending());
    EXPECT_FALSE(W<QWidget>("bt_OK")->isEnabled());
    // The save must end its own transaction, or its locks would stay and hold up other stations.
    EXPECT_FALSE(tela->Dados().db_LogEnt().InTransaction());
}

TEST_F(GravacaoLogistica, PartialSeparationsDivideTheDavItemsAndAddASaleNotesRemainder)
{
    // two items of DAV 1 with amounts and the fiscal data copied into a division, and the
    // sale note's item of 3 tables (the first on a batch of its grade item)
    suite->Exec(uR"SQL(
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot)
SELECT '001', '        77', filmat, codmat, codcor, codtam, 'L-77' FROM tt_ior
 WHERE codfil = '001' AND numped = '00000001' AND numite = 1;
UPDATE tt_ior SET qtdite = 10, vlrcus = 100, vlrpgt = 55.50, basstc = 10, ordite = 4, entreg = TIMESTAMP '2024-06-01 00:00:00',
       fillot = '001', seqlot = '        77', filend = '001', numend = 1, filori = '001', tipori = 'O', numori = '00000009', iteori = 3
 WHERE codfil = '001' AND numped = '00000001' AND numite = 1;
UPDATE tt_ior SET qtdite = 3, vlrcus = 100, basstc = 10, ordite = 9 WHERE codfil = '001' AND numped = '00000001' AND numite = 9;
)SQL"_s);
    Clica("bt_Atualizar");
    // Seven of ten: the amounts are shared by quantity, so a cost of 100 becomes 70.00 and 30.00,
    // and 55.50 becomes 38.85 and 16.65. The rest goes to a new DAV item, which takes the next
    // free number both as numite and as ordite instead of copying the old ordite.
    Separa(u"101"_s, 7, kCarga1);
    // Two of three does not divide evenly: a cost of 100 gives 66.67, and the new item gets the
    // other 33.33, so the two still add up to 100.
    Separa(u"110"_s, 2, kCarga1);
    // An item of a sale note is not divided in its document: the delivery item keeps the 2 picked,
    // and a second one without quantity is added for the rest.
    Separa(u"111"_s, 2, QString());
    respostas.Clear();
    Clica("bt_OK");
    // All partial items come in one question, the note's before the DAV's, although the note's
    // item was picked last.
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Os seguintes itens foram separados parcialmente e serão criadas novas separações para a "
                          u"diferença: \r\n- NF 1/001-123-1\r\n- Orçamento 001-O/1-1\r\n- Orçamento 001-O/1-9\r\n"
                          u"Deseja prosseguir?"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Confirmar Separação Parcial"_s);

    // each divided item keeps what was picked, and each amount is shared without creating value:
    // the new items are numbered one after the other
    EXPECT_EQ(Linhas(u"SELECT numite, ordite, qtdite, vlrcus, vlrpgt, basstc, qtdent, qtdpre, flgivo, flgest, tipent,"
                     u" to_char(entreg, 'DD/MM/YYYY'), fillot, seqlot, filend, numend, numori, iteori"
                     u" FROM tt_ior WHERE codfil = '001' AND numped = '00000001' AND numite IN (1, 9, 10, 11) ORDER BY 1"_s),
              (QStringList{
                  u"1|4|7.0000|70.00|38.85|7.0000|0.0000||P|A|1|01/06/2024|001|77|001|1|00000009|3"_s,
                  u"9|9|2.0000|66.67||6.6667|0.0000||P|A|1|||||||"_s,
                  u"10|10|3.0000|30.00|16.65|3.0000|0.0000|0.0000|P|A|1|01/06/2024|001|77|001|1|00000009|3"_s,
                  u"11|11|1.0000|33.33||3.3333|0.0000|0.0000|P|A|1|||||||"_s,
              }));
    // the sale note's item: what was picked, and a new open item for the rest
    EXPECT_EQ(Linhas(u"SELECT flgest, contem, COALESCE(filrom, '-'), qtdfal, signat FROM tt_ivo"
                     u" WHERE filive = '001' AND seqive = '        11' AND numive = 1 ORDER BY sequen"_s),
              (QStringList{u"P|2.0000|-|0.0000|0"_s, u"A||-|0.0000|0"_s}));
    // no document item holds more in its delivery items than its quantity
    EXPECT_EQ(Linhas(u"SELECT count(*) FROM tt_ior i WHERE i.qtdite < (SELECT COALESCE(sum(CASE WHEN v.flgest IN ('P','E')"
                     u" THEN v.contem WHEN v.flgest = 'F' THEN v.qtdfal ELSE 0 END), 0) FROM tt_ivo v"
                     u" WHERE v.filped = i.codfil AND v.tipped = i.tipped AND v.numped = i.numped AND v.numite = i.numite)"_s),
              QStringList{u"0"_s});
    // read again: the separation procedure gave the new DAV items their delivery items
    EXPECT_EQ(Linhas(u"SELECT numite, flgest, COALESCE(contem, 0) FROM tt_ivo WHERE filped = '001' AND numped = '00000001'"
                     u" AND numite IN (10, 11) ORDER BY 1"_s),
              (QStringList{u"10|A|0"_s, u"11|A|0"_s}));
    ASSERT_TRUE(Itens().Locate(u"NUMITE;NUMPED"_s, {10, u"00000001"_s}));
    // Ten less the seven picked leaves 3 to pick on the new item.
    EXPECT_EQ(Num(Itens(), "QTDSEP"), 3);
}

TEST_F(GravacaoLogistica, ASplitPartIsSeparatedInPartOnlyAfterTheSplitIsSaved)
{
    suite->Exec(u"UPDATE tt_ior SET qtdite = 10 WHERE codfil = '001' AND numped = '00000001' AND numite = 1"_s);
    Clica("bt_Atualizar");
    // All ten units are picked before the split, so that each part comes out fully picked.
    Separa(u"101"_s, 10, QString());
    Item(u"101"_s);
    SetModalRunner([](QDialog &d) {
        // Dividing by 2 makes two parts of 5, as the quantity checked below shows.
        d.findChild<QLineEdit *>(u"edValor"_s)->setText(u"2"_s);
        return int(QDialog::Accepted);
    });
    Clica("bt_Dividir");
    SetModalRunner(nullptr);
    // the part appended: less picked than to pick
    Itens().Last();
    // F marks a part whose split exists only on the screen. After the save the same part reads T
    // and may be separated in part.
    ASSERT_EQ(Campo(Itens(), "DIVISIVEL"), u"F"_s) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(Num(Itens(), "CONTEM"), 5);
    // Three of the part's five. The save refuses this because the part has no row of its own in
    // the database yet.
    NoItem("CONTEM", u"3"_s);
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Não é possível separar parcialmente item que foi divido e ainda não foi gravado.\r\n"
                          u"Item Orçamento 001-O/1-1 sem carga definida!"_s});
    VisaoSemCarga();
    // The refused save changed the view, so the part is looked up again as the last row.
    Itens().Last();
    NoItem("CONTEM", u"5"_s);
    respostas.Clear();
    Clica("bt_OK");
    // With all five picked again there is nothing partial, so neither question nor refusal
    // appears.
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(Linhas(u"SELECT flgest, contem FROM tt_ivo WHERE filped = '001' AND numped = '00000001' AND numite = 1"
                     u" ORDER BY sequen"_s),
              (QStringList{u"P|5.0000"_s, u"P|5.0000"_s}));

    // saved, the part can be separated in part: its DAV item is divided
    ASSERT_TRUE(Itens().Locate(u"NUMITE;NUMPED;CONTEM"_s, {1, u"00000001"_s, 5}));
    EXPECT_EQ(Campo(Itens(), "DIVISIVEL"), u"T"_s);
    // Three of five leaves 2 over: DAV item 1 drops from 10 to 8, its two parts then holding 5 and
    // 3, and the new item 10 gets the 2.
    NoItem("CONTEM", u"3"_s);
    respostas.Queue(6);
    Clica("bt_OK");
    EXPECT_EQ(Linhas(u"SELECT numite, qtdite FROM tt_ior WHERE codfil = '001' AND numped = '00000001'"
                     u" AND numite IN (1, 10) ORDER BY 1"_s),
              (QStringList{u"1|8.0000"_s, u"10|2.0000"_s}));
}

TEST_F(GravacaoLogistica, ANewLoadGoesInBeforeItsItemsAndALoadThatOnlyGainsOrLosesItemsIsNotWritten)
{
    // every write to the loads and items, in order
    suite->Exec(uR"SQL(
CREATE TABLE tw_escritas (n serial, tabela text, operacao text, chave text);
CREATE FUNCTION tw_registra() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO tw_escritas (tabela, operacao, chave) VALUES (TG_TABLE_NAME, TG_OP,
    CASE WHEN TG_TABLE_NAME = 'tt_rom' THEN trim(NEW.sequen) ELSE trim(NEW.sequen) END);
  RETURN NEW;
END $$;
CREATE TRIGGER tw_rom AFTER INSERT OR UPDATE ON tt_rom FOR EACH ROW EXECUTE FUNCTION tw_registra();
CREATE TRIGGER tw_ivo AFTER INSERT OR UPDATE ON tt_ivo FOR EACH ROW EXECUTE FUNCTION tw_registra();
)SQL"_s);
    // The driver's edit button opens the partner search, so its data module and form must exist
    // while the test runs.
    TdmAchaPar dmPar(suite->Db());
    TfrmAchaPar par;
    // the driver chosen in the partner lookup by the start of his name
    SetModalRunner([](QDialog &d) {
        // The result starts as rejected, so a choice that F12 does not accept comes back as a
        // cancel.
        d.setResult(QDialog::Rejected);
        d.show();
        d.findChild<QLineEdit *>(u"edNomeInicia"_s)->setText(u"PEDRO"_s);
        // F4 searches by the start of the name and F12 in the grid takes the row found.
        QTest::keyClick(d.findChild<QLineEdit *>(u"edNomeInicia"_s), Qt::Key_F4);
        QTest::keyClick(d.findChild<QWidget *>(u"GridParceiros"_s), Qt::Key_F12);
        d.hide();
        return d.result();
    });
    VisaoCarga(u"1"_s);
    Clica("bt_IncluiCarga");
    // The number comes from a sequence, so the expected rows below are built from it and not from
    // a fixed value.
    const QString nova = Campo(Cargas(), "SEQUEN").trimmed();
    NaCarga("PLACAS", u"abc2e34"_s);
    EXPECT_TRUE(W<DBGrid>("gd_Cargas")->ClickEditButton(u"NOMCLI"_s));
    SetModalRunner(nullptr);
    EXPECT_EQ(Campo(Cargas(), "NOMCLI") + u' ' + Campo(Cargas(), "CODMOT").trimmed(), u"PEDRO 202"_s);
    // The plate typed in lower case is stored in capitals, and the load's label follows it.
    EXPECT_EQ(Campo(Cargas(), "CARGAS").trimmed(), u"ABC2E34-001/"_s + nova);
    // the sale note's item into the new load; load 1 loses its item
    VisaoSemCarga();
    Separa(u"111"_s, 3, u"ABC2E34-001/"_s + nova);
    VisaoCarga(u"1"_s);
    Item(u"102"_s);
    // Back in state A, the item leaves load 1, as its empty load in the last query shows.
    NoItem("FLGEST", u"A"_s);
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // The serial n keeps the order of the writes. The load's insert comes before the update of the
    // item that refers to it, and load 1, which only lost an item, has no entry.
    EXPECT_EQ(Linhas(u"SELECT tabela, operacao, chave FROM tw_escritas ORDER BY n"_s),
              (QStringList{u"tt_rom|INSERT|"_s + nova, u"tt_ivo|UPDATE|111"_s, u"tt_ivo|UPDATE|102"_s}));
    // Keys are kept right-aligned in ten characters, so lpad rebuilds the key from the trimmed
    // number.
    EXPECT_EQ(Linhas(u"SELECT placas, filmot, codmot, tipmot, flgest FROM tt_rom WHERE sequen = lpad('"_s + nova
                     + u"', 10)"_s),
              QStringList{u"ABC2E34|001|202|O|A"_s});
    EXPECT_EQ(Linhas(u"SELECT flgest, COALESCE(filrom || trim(seqrom), '-') FROM tt_ivo WHERE sequen IN ('       102',"
                     u" '       111') ORDER BY sequen"_s),
              (QStringList{u"A|-"_s, u"P|001"_s + nova}));
}

TEST_F(GravacaoLogistica, GroupsOutsideTheirPlanNeedTheAnswerAndPermission213OrASupervisor)
{
    // load 1 holds MARIA's DAV items (one group, its net values the gross ones) and JOAO's
    // note (a sale group)
    suite->Exec(u"UPDATE tt_orc SET vlrtot = 2100 WHERE numped = '00000001'"_s);
    Clica("bt_Atualizar");
    Separa(u"101"_s, 2, kCarga1);
    Separa(u"111"_s, 3, kCarga1);
    double liquido = 0;
    for (const char *item : {"101"}) {
        Item(QString::fromLatin1(item));
        // Quantity picked times net unit value. The sum over both items, 900, is the figure the
        // plan's limits are set against below.
        liquido += Num(Itens(), "CONTEM") * Num(Itens(), "VLRLIQ");
    }
    VisaoCarga(u"1"_s);
    Item(u"102"_s);
    liquido += Num(Itens(), "CONTEM") * Num(Itens(), "VLRLIQ");
    ASSERT_DOUBLE_EQ(liquido, 900);
    respostas.Queue(6);
    Clica("bt_OK");   // the plan goes up to 100000: no question
    ASSERT_EQ(Linhas(u"SELECT flgest FROM tt_ivo WHERE sequen = '       111'"_s), QStringList{u"P"_s});

    QStringList linhas;
    int dialogos = 0, supervisores = 0;
    QString resposta;
    // The confirmation is answered by clicking the button the case names. Any other dialog is
    // taken for the supervisor's and refused, so the two counters tell which of them appeared.
    SetModalRunner([&](QDialog &d) {
        if (auto *m = qobject_cast<TfrmMensagemConfirmacao *>(&d)) {
            ++dialogos;
            // The rows are copied before the click, while the dialog is still open.
            Query &t = *m->vt_MsgCargas();
            linhas.clear();
            for (t.First(); !t.Eof(); t.Next()) {
                QStringList c;
                for (int i = 0; i < t.FieldCount(); ++i)
                    c << t.Fields(i).AsString();
                linhas << c.join(u'|');
            }
            if (dialogos == 1)
                SalvaTela(&d, u"frmMensagemConfirmacao"_s);
            d.findChild<QPushButton *>(resposta)->click();
            return d.result();
        }
        ++supervisores;
        return int(QDialog::Rejected);
    });
    struct Caso {
        const char *nota;
        // An offset added to the 900 of the group: 0 sets the maximum to 900, which is still
        // within the plan, and -1 sets it to 899, which 900 exceeds.
        double maximo;      // of the plan, against the DAV group's net value
        const char *botao;
        bool permissao213;
        int dialogos, supervisores;
        bool grava;
    };
    const Caso casos[] = {
        {"the net value equal to the maximum is within the plan", 0, "btn_Sim", false, 0, 0, true},
        {"above it: answered No", -1, "Btn_Nao", true, 1, 0, false},
        {"Yes without 213: the supervisor refuses", -1, "btn_Sim", false, 1, 1, false},
        {"Yes with 213: no supervisor", -1, "btn_Sim", true, 1, 0, true},
    };
    // The trigger adds a row for each delivery item updated, so comparing the count before and
    // after OK tells whether the save wrote anything.
    suite->Exec(u"CREATE TABLE tw_gravacoes (n serial);"
                u" CREATE FUNCTION tw_conta() RETURNS trigger LANGUAGE plpgsql AS $$"
                u" BEGIN INSERT INTO tw_gravacoes DEFAULT VALUES; RETURN NEW; END $$;"
                u" CREATE TRIGGER tw_conta AFTER UPDATE ON tt_ivo FOR EACH ROW EXECUTE FUNCTION tw_conta()"_s);
    for (const Caso &c : casos) {
        // Rounded to four decimals, so that a tiny remainder of the multiplication cannot push the
        // group past a limit equal to it.
        suite->Exec(u"UPDATE tt_pla SET vlrmin = 0, vlrmax = %1"_s.arg(ArredondaDecimais(liquido + c.maximo, 4), 0, 'f', 4));
        respostas.Queue(6);
        Clica("bt_Atualizar");
        // any change makes a save, which checks every group of the open loads
        VisaoCarga(u"1"_s);
        Item(u"102"_s);
        // Leaves a pending change without altering a quantity or a load, so the group's value
        // stays at 900.
        NoItem("VIRTUAL", u"T"_s);
        dialogos = supervisores = 0;
        resposta = QString::fromLatin1(c.botao);
        // Bits count from 0, so permission 213 is bit 212.
        PermissoesSessao.setBit(212, c.permissao213);
        const QStringList antes = Linhas(u"SELECT count(*) FROM tw_gravacoes"_s);
        respostas.Clear();
        Clica("bt_OK");
        EXPECT_EQ(dialogos, c.dialogos) << c.nota;
        EXPECT_EQ(supervisores, c.supervisores) << c.nota;
        EXPECT_EQ(Linhas(u"SELECT count(*) FROM tw_gravacoes"_s) != antes, c.grava) << c.nota;
        if (c.dialogos) {
            // one row, the DAV group's; the sale note's group is never listed
            ASSERT_EQ(linhas.size(), 1) << c.nota;
            EXPECT_TRUE(linhas.first().startsWith(u"001/1|MARIA SILVA|RUA A 10 |VENDEDOR1|Não informada|AVISTA|de 0,00 até "_s))
                << linhas.first().toStdString();
        }
        // A refused save keeps its change pending; undoing it lets the next case read the plan's
        // new limit from a clean screen.
        if (!c.grava) {
            respostas.Queue(6);
            Clica("bt_Desfaz");
        }
    }
    // The global list of messages must be gone once the last confirmation has been dealt with.
    EXPECT_EQ(MsgStrings, nullptr);
}

TEST_F(GravacaoLogistica, AFailureAtTheLastWriteUndoesTheSaveKeepsTheOrderAndASecondOkWritesEachRowOnce)
{
    // The trigger fails the update of item 111 for as long as tw_falha has a row, so deleting that
    // row lets the second OK through without touching the schema.
    suite->Exec(uR"SQL(
CREATE TABLE tw_falha (motivo text);
INSERT INTO tw_falha VALUES ('falha de teste');
CREATE FUNCTION tw_falha() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.sequen = '       111' AND EXISTS (SELECT 1 FROM tw_falha) THEN
    RAISE EXCEPTION '%', (SELECT motivo FROM tw_falha LIMIT 1);
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tw_falha BEFORE UPDATE ON tt_ivo FOR EACH ROW EXECUTE FUNCTION tw_falha();
)SQL"_s);
    // a new load, a DAV item separated in part into it, the sale note's item (written last),
    // and an order of the missing item of the second note
    VisaoCarga(u"1"_s);
    tela->IncluiCarga(u"ABC2E34"_s);
    // The driver is written straight into the load's row; without one, the check for a missing
    // driver would stop the save before its first write.
    Cargas().Edit();
    Cargas().FieldByName(u"FILMOT"_s).SetAsString(u"001"_s);
    Cargas().FieldByName(u"CODMOT"_s).SetAsString(u"   201"_s);
    Cargas().FieldByName(u"NOMCLI"_s).SetAsString(u"CARLOS"_s);
    Cargas().Post();
    const QString nova = Campo(Cargas(), "CARGAS").trimmed();
    const QString numero = Campo(Cargas(), "SEQUEN").trimmed();
    VisaoSemCarga();
    // One of the two units on the DAV item, so the save must also divide that item before it
    // reaches the failing row.
    Separa(u"101"_s, 1, nova);
    Separa(u"111"_s, 3, nova);
    Item(u"115"_s);
    Clica("bt_Encomendar");
    ASSERT_EQ(Campo(Itens(), "FLGEST"), u"O"_s);
    // The order has opened the transaction before OK, so the save has to run inside it.
    ASSERT_TRUE(tela->Dados().db_LogEnt().InTransaction());
    // Read on another session, the snapshot does not contain the uncommitted order.
    const QStringList antes = Tabelas();

    respostas.Clear();
    respostas.Queue(6);
    Clica("bt_OK");
    // The first text is the question about the partial separation, the second the error.
    ASSERT_EQ(respostas.Texts().size(), 2);
    EXPECT_EQ(respostas.Texts().at(1), u"Erro ao gravar romaneio!\r\nErro: falha de teste"_s);
    EXPECT_EQ(respostas.Shown().at(1).caption, u"Erro"_s);
    EXPECT_EQ(Tabelas(), antes);
    // the changes stay, the order with them: it is still held by its transaction
    EXPECT_TRUE(tela->Dados().db_LogEnt().InTransaction());
    VisaoCarga(numero);
    Item(u"101"_s);
    // The item is back as the user had it, picked and on the new load, although the writes that
    // went before the failure were undone.
    EXPECT_EQ(Campo(Itens(), "FLGEST"), u"P"_s);
    EXPECT_EQ(Num(Itens(), "CONTEM"), 1);
    VisaoSemCarga();
    Item(u"115"_s);
    EXPECT_EQ(Campo(Itens(), "FLGEST"), u"O"_s);
    EXPECT_TRUE(W<QWidget>("bt_OK")->isEnabled());

    suite->Exec(u"DELETE FROM tw_falha"_s);
    VisaoSemCarga();
    respostas.Clear();
    respostas.Queue(6);
    Clica("bt_OK");
    // Only the question about the partial separation remains.
    EXPECT_EQ(respostas.Texts().size(), 1) << respostas.Texts().join(u"|"_s).toStdString();
    // A load kept from the failed attempt would show here as a second one.
    EXPECT_EQ(Linhas(u"SELECT count(*) FROM tt_rom WHERE placas = 'ABC2E34' AND flgest = 'A'"_s), QStringList{u"1"_s});
    // Two units divided once give 1 and 1; a second division would have taken more from item 1.
    EXPECT_EQ(Linhas(u"SELECT numite, qtdite FROM tt_ior WHERE codfil = '001' AND numped = '00000001'"
                     u" AND numite IN (1, 10) ORDER BY 1"_s),
              (QStringList{u"1|1.0000"_s, u"10|1.0000"_s}));
    EXPECT_EQ(Linhas(u"SELECT trim(sequen), flgest, contem FROM tt_ivo WHERE sequen IN ('       101', '       111',"
                     u" '       115') ORDER BY 1"_s),
              (QStringList{u"101|P|1.0000"_s, u"111|P|3.0000"_s, u"115|O|"_s}));
    // the order written once
    EXPECT_EQ(Linhas(u"SELECT count(*), trim(seqive), numive FROM tt_ivexipe GROUP BY 2, 3"_s),
              QStringList{u"1|12|1"_s});
}

TEST_F(GravacaoLogistica, AnOrderSurvivesACommitTheServerRefusesAndIsWrittenOnce)
{
    // the server refuses the commit while tw_falha has a row
    suite->Exec(uR"SQL(
CREATE TABLE tw_falha (motivo text);
INSERT INTO tw_falha VALUES ('recusado na confirmação');
CREATE FUNCTION tw_falha() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM tw_falha) THEN
    RAISE EXCEPTION '%', (SELECT motivo FROM tw_falha LIMIT 1);
  END IF;
  RETURN NULL;
END $$;
CREATE CONSTRAINT TRIGGER tw_falha AFTER UPDATE ON tt_ivo DEFERRABLE INITIALLY DEFERRED
  FOR EACH ROW EXECUTE FUNCTION tw_falha();
)SQL"_s);
    Item(u"115"_s);
    Clica("bt_Encomendar");
    ASSERT_EQ(Campo(Itens(), "FLGEST"), u"O"_s);
    // All three units are picked, so no question about partial separation comes before the error.
    Separa(u"111"_s, 3, kCarga1);
    respostas.Clear();
    Clica("bt_OK");
    // The constraint trigger is deferred: each write succeeds, and the error appears only at the
    // commit.
    EXPECT_EQ(respostas.Texts(), QStringList{u"Erro ao gravar romaneio!\r\nErro: recusado na confirmação"_s});
    // A refused commit rolls back the whole transaction, including the order that was written
    // before OK.
    EXPECT_EQ(Linhas(u"SELECT count(*) FROM tt_ivexipe"_s), QStringList{u"0"_s});
    VisaoSemCarga();
    Item(u"115"_s);
    // The database has lost the order but the screen still holds it, so the next OK must write it
    // anew.
    EXPECT_EQ(Campo(Itens(), "FLGEST"), u"O"_s);
    EXPECT_TRUE(W<QWidget>("bt_OK")->isEnabled());

    suite->Exec(u"DELETE FROM tw_falha"_s);
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // One link to sale 12, item 1: the order was neither lost with the refused commit nor doubled
    // by the second save.
    EXPECT_EQ(Linhas(u"SELECT count(*), trim(seqive), numive FROM tt_ivexipe GROUP BY 2, 3"_s),
              QStringList{u"1|12|1"_s});
    EXPECT_EQ(Linhas(u"SELECT trim(sequen), flgest FROM tt_ivo WHERE sequen IN ('       111', '       115') ORDER BY 1"_s),
              (QStringList{u"111|P"_s, u"115|O"_s}));
}

TEST_F(GravacaoLogistica, ADatabaseErrorOfTheSaveIsShownInPortugueseThroughTheErrorForm)
{
    // The error form has to exist before the save fails, and its FormCreate is called by hand
    // here.
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    QStringList mostrados;
    SetModalRunner([&](QDialog &d) {
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
            mostrados << f->TextoExibido();
        return int(QDialog::Accepted);
    });
    // the store allows at most 2 units picked per delivery item
    suite->Exec(u"ALTER TABLE tt_ivo ADD CONSTRAINT ck_ivo_contem CHECK (contem IS NULL OR contem <= 2)"_s);
    // Three units break the constraint's maximum of 2, so the server refuses the row during the
    // save.
    Separa(u"111"_s, 3, kCarga1);
    respostas.Clear();
    Clica("bt_OK");
    // The error goes through its own form, so the ordinary message boxes stay unused.
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // The server's constraint error is turned into text that gives the table and the column by
    // names the user knows.
    EXPECT_EQ(mostrados, QStringList{u"Erro ao gravar romaneio!\nErro: Em \"Itens de Entrega\", tentou-se gravar um "
                                     u"valor em \"Quantidade Separada\" que não é válido. Verifique os valores "
                                     u"permitidos e tente novamente."_s});
    EXPECT_EQ(Linhas(u"SELECT flgest FROM tt_ivo WHERE sequen = '       111'"_s), QStringList{u"A"_s});
    EXPECT_TRUE(W<QWidget>("bt_OK")->isEnabled());
    // The runner captures the local list by reference, so it is removed before the list goes.
    SetModalRunner(nullptr);
}

TEST_F(GravacaoLogistica, AnEmptyLimitOfThePlanIsNoLimitOnThatSide)
{
    QStringList linhas;
    int dialogos = 0;
    SetModalRunner([&](QDialog &d) {
        auto *m = qobject_cast<TfrmMensagemConfirmacao *>(&d);
        if (!m)
            return int(QDialog::Rejected);
        ++dialogos;
        Query &t = *m->vt_MsgCargas();
        for (t.First(); !t.Eof(); t.Next())
            linhas << t.FieldByName(u"Limite"_s).AsString();
        d.findChild<QPushButton *>(u"Btn_Nao"_s)->click();
        return d.result();
    });
    // load 1 holds one item of MARIA's DAV: its group is worth 42,86 (900 of 2100 on 100)
    struct Caso {
        const char *nota;
        // Text put into the statement as it stands, so the word NULL becomes a real null and not a
        // string.
        const char *minimo, *maximo;
        QStringList limites;   // the rows of the confirmation; none: the save goes on
    };
    // Against 42.86, a minimum of 0 passes, a minimum of 1000 and a maximum of 10 are broken, and
    // a null is not compared. The limit text names only the sides that are set.
    const Caso casos[] = {
        {"no maximum", "0", "NULL", {}},
        {"no limit at all", "NULL", "NULL", {}},
        {"below a minimum without maximum", "1000", "NULL", {u"de 1.000,00"_s}},
        {"above a maximum without minimum", "NULL", "10", {u"até 10,00"_s}},
        {"both limits", "1000", "2000", {u"de 1.000,00 até 2.000,00"_s}},
    };
    for (const Caso &c : casos) {
        suite->Exec(u"UPDATE tt_pla SET vlrmin = %1, vlrmax = %2"_s.arg(QLatin1String(c.minimo), QLatin1String(c.maximo)));
        Clica("bt_Atualizar");
        VisaoCarga(u"1"_s);
        Item(u"102"_s);
        NoItem("VIRTUAL", u"T"_s);
        dialogos = 0;
        linhas.clear();
        respostas.Clear();
        Clica("bt_OK");
        // Several limits still make one dialog with one row for the group.
        EXPECT_EQ(dialogos, c.limites.isEmpty() ? 0 : 1) << c.nota;
        EXPECT_EQ(linhas, c.limites) << c.nota;
        // saved without the question, or still pending after "Não"
        EXPECT_EQ(W<QWidget>("bt_OK")->isEnabled(), !c.limites.isEmpty()) << c.nota;
        // Only a save answered No leaves something to undo.
        if (!c.limites.isEmpty()) {
            respostas.Queue(6);
            Clica("bt_Desfaz");
        }
    }
    SetModalRunner(nullptr);
}

// Two stations, each with its screen on a session of its own: B closes load 1 while A, loaded
// before, takes an item out of it and puts another item into load 3.
TEST_F(GravacaoLogistica, ALoadClosedAtAnotherStationKeepsItsItemsAndTheOtherChangesStay)
{
    // Opened before either screen changes anything, so both start from the same rows, with load 1
    // still open.
    TfrmLogisticaEntrega *b = Abre();
    VisaoCarga(u"1"_s);
    Item(u"102"_s);
    // Must succeed, since the conflict tested here is this removal against the closing of load 1
    // on the other screen.
    ASSERT_TRUE(NoItem("CARGAS", QString()));
    VisaoSemCarga();
    Separa(u"111"_s, 3, kCarga3);

    // The last argument picks the screen; without it the helpers work on the first one.
    VisaoCarga(u"1"_s, b);
    NaCarga("FLGEST", u"F"_s, b);
    respostas.Clear();
    respostas.Queue(6);
    Clica("bt_OK", b);
    // The only message is the confirmation for closing the load, answered Yes.
    ASSERT_EQ(respostas.Texts().size(), 1) << respostas.Texts().join(u"|"_s).toStdString();
    ASSERT_EQ(Linhas(u"SELECT flgest FROM tt_rom WHERE sequen = '         1'"_s), QStringList{u"F"_s});
    VisaoCarga(u"1"_s, b);
    SalvaTela(b, u"frmLogisticaEntrega_carga_fechada_estacao_b"_s);

    respostas.Clear();
    Clica("bt_OK");
    // The conflict concerns load 1 alone, but the whole save is dropped. Only that load and the
    // item taken out of it are read again.
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"A carga 001/1 foi fechada ou cancelada em outra estação depois que a tela foi carregada.\r\n"
                          u"Nada foi gravado. Lidos novamente do banco de dados: carga 001/1; item Orçamento 001-O/1-2."
                          u" As demais alterações continuam na tela."_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
    // Item 111 had no conflict of its own and still reads A, because nothing of a stopped save may
    // stay.
    EXPECT_EQ(Linhas(u"SELECT trim(sequen), flgest, filrom, trim(seqrom) FROM tt_ivo WHERE sequen IN ('       102',"
                     u" '       111') ORDER BY 1"_s),
              (QStringList{u"102|P|001|1"_s, u"111|A||"_s}));
    // A's screen: the item back on the closed load, the other change still to save
    VisaoCarga(u"1"_s);
    EXPECT_EQ(Campo(Cargas(), "FLGEST"), u"F"_s);
    Item(u"102"_s);
    // The local removal is gone: the item shows the load that the database still gives it.
    EXPECT_EQ(Campo(Itens(), "CARGAS"), kCarga1);
    VisaoSemCarga();
    VisaoCarga(u"3"_s);
    Item(u"111"_s);
    EXPECT_EQ(Campo(Itens(), "FLGEST"), u"P"_s);
    EXPECT_EQ(Campo(Itens(), "CARGAS"), kCarga3);
    EXPECT_EQ(Num(Cargas(), "TOTPES"), 37.5);   // 3 tables of 12,5 kg
    EXPECT_TRUE(W<QWidget>("bt_OK")->isEnabled());
    SalvaTela(tela, u"frmLogisticaEntrega_carga_fechada_estacao_a"_s);

    respostas.Clear();
    Clica("bt_OK");
    // The conflict has been cleared from the screen, so this OK writes only item 111.
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(Linhas(u"SELECT trim(sequen), flgest, filrom, trim(seqrom) FROM tt_ivo WHERE sequen IN ('       102',"
                     u" '       111') ORDER BY 1"_s),
              (QStringList{u"102|P|001|1"_s, u"111|P|001|3"_s}));
}

TEST_F(GravacaoLogistica, TwoStationsNeverLoseAnItemNorPlaceItTwice)
{
    TfrmLogisticaEntrega *b = Abre();
    // Two server processes mean two real sessions; on a shared one, neither screen would meet the
    // other's locks or commits.
    ASSERT_NE(tela->Dados().db_LogEnt().BackendPid(), b->Dados().db_LogEnt().BackendPid());
    // both separate DAV 1's first item in part, each into another load
    Separa(u"101"_s, 1, kCarga1);
    // Both take 1 of the same 2 units. Had both saves gone through, the item would stand on two
    // loads.
    Separa(u"101"_s, 1, kCarga3, b);
    respostas.Clear();
    respostas.Queue(6);
    Clica("bt_OK");
    ASSERT_EQ(respostas.Texts().size(), 1) << respostas.Texts().join(u"|"_s).toStdString();
    const QStringList depoisDeA = Tabelas();

    respostas.Clear();
    respostas.Queue(6);
    Clica("bt_OK", b);
    // B is asked about the partial separation first, and only then does the save find the row
    // changed.
    ASSERT_EQ(respostas.Texts().size(), 2);
    EXPECT_EQ(respostas.Texts().at(1),
              u"O item Orçamento 001-O/1-1 foi alterado em outra estação depois que a tela foi carregada.\r\nNada foi "
              u"gravado. Lidos novamente do banco de dados: item Orçamento 001-O/1-1. As demais alterações continuam "
              u"na tela."_s);
    EXPECT_EQ(respostas.Shown().at(1).caption, u"Aviso"_s);
    // Equal to the state after A's save, so B added nothing, not even its division.
    EXPECT_EQ(Tabelas(), depoisDeA);
    EXPECT_FALSE(b->Dados().db_LogEnt().InTransaction());
    // divided once; no DAV item holds more than its quantity
    EXPECT_EQ(Linhas(u"SELECT count(*) FROM tt_ior WHERE codfil = '001' AND numped = '00000001'"_s), QStringList{u"10"_s});
    // Counts the DAV items whose deliveries exceed their quantity. Picked and delivered items
    // count what they hold, missing ones the quantity missing, and other states nothing.
    EXPECT_EQ(Linhas(u"SELECT count(*) FROM tt_ior i WHERE i.qtdite < (SELECT COALESCE(sum(CASE WHEN v.flgest IN ('P','E')"
                     u" THEN v.contem WHEN v.flgest = 'F' THEN v.qtdfal ELSE 0 END), 0) FROM tt_ivo v"
                     u" WHERE v.filped = i.codfil AND v.tipped = i.tipped AND v.numped = i.numped AND v.numite = i.numite)"_s),
              QStringList{u"0"_s});
    // read again, B sees the item on A's load, with nothing left to save
    EXPECT_FALSE(W<QWidget>("bt_OK", b)->isEnabled());
    VisaoCarga(u"1"_s, b);
    Item(u"101"_s, b);
    EXPECT_EQ(Campo(Itens(b), "CARGAS"), kCarga1);
    EXPECT_EQ(Num(Itens(b), "CONTEM"), 1);

    // a load closed at one station receives no item from the other
    VisaoSemCarga(b);
    Separa(u"111"_s, 3, kCarga3, b);
    VisaoCarga(u"3"_s);
    // B still shows load 3 as open; the closing is done in the database, behind the back of both
    // screens.
    suite->Exec(u"UPDATE tt_rom SET flgest = 'F' WHERE sequen = '         3'"_s);
    respostas.Clear();
    Clica("bt_OK", b);
    // The load itself was not edited on B. Putting an item on it is enough for the save to check
    // whether it is still open.
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"A carga 001/3 foi fechada ou cancelada em outra estação depois que a tela foi carregada.\r\n"
                          u"Nada foi gravado. Lidos novamente do banco de dados: carga 001/3; item NF 1/001-123-1. As "
                          u"demais alterações continuam na tela."_s});
    EXPECT_EQ(Linhas(u"SELECT flgest FROM tt_ivo WHERE sequen = '       111'"_s), QStringList{u"A"_s});
}

TEST_F(GravacaoLogistica, ASaveWaitsForAnotherStationsLockOnlyForAWhile)
{
    // A short limit, so that the save gives up while the other session still holds its lock.
    tela->Dados().EsperaBloqueio = 200;
    Separa(u"111"_s, 3, kCarga1);
    Connection outra(u"OutraEstacaoLogistica"_s);
    outra.Open(testdb::params(suite->Name()));
    outra.StartTransaction();
    // FOR UPDATE locks the row without changing it, so the save meets a wait and not a changed
    // row.
    outra.ExecuteDirect(u"SELECT 1 FROM tt_ivo WHERE sequen = '       111' FOR UPDATE"_s);
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Outra estação está gravando os mesmos itens ou cargas. Nada foi gravado; "
                                             u"tente novamente em instantes."_s});
    // Giving up must also end the save's transaction, or the screen would keep the locks it
    // already had.
    EXPECT_FALSE(tela->Dados().db_LogEnt().InTransaction());
    outra.Rollback();
    respostas.Clear();
    // The pick was still pending, so the same OK succeeds once the row is free.
    Clica("bt_OK");
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Linhas(u"SELECT flgest FROM tt_ivo WHERE sequen = '       111'"_s), QStringList{u"P"_s});
}

// The partial separations of reserving DAV items (a sofa and a table of DAV 1) lock their DAV, the
// sales they were invoiced into and every balance row they move, in key order, before the first
// division is written: two stations dividing items of the same goods in other orders take turns
// instead of each holding a balance row the other waits for. Another station holds the table's
// balance row until the save gives up: the save waited at that lock, not half-way through its
// divisions, and nothing was written.
TEST_F(GravacaoLogistica, PartialSeparationsLockTheirBalancesInKeyOrderBeforeDividingAnything)
{
    // Both items are set to reserving, with 10 and 3 units, so the 7 and 1 picked below leave each
    // of them partial.
    suite->Exec(u"UPDATE tt_ior SET qtdite = 10, flgest = 'R' WHERE codfil = '001' AND numped = '00000001' AND numite = 1;"
                u"UPDATE tt_ior SET qtdite = 3, flgest = 'R', flgivo = 'P' WHERE codfil = '001' AND numped = '00000001' AND numite = 4"_s);
    Clica("bt_Atualizar");
    Separa(u"101"_s, 7, kCarga1);
    Separa(u"104"_s, 1, kCarga1);
    const QStringList antes = Tabelas();
    tela->Dados().EsperaBloqueio = 300;
    // The other session recognises the save by its server process, so the number is read before
    // the threads start.
    const int pid = tela->Dados().db_LogEnt().BackendPid();
    // A promise cannot be copied, so it is shared by pointer and the callback that holds it stays
    // copyable.
    auto travou = std::make_shared<std::promise<void>>();
    std::future<void> travado = travou->get_future();
    std::atomic<bool> terminou{false};
    testdb::OutraSessao outra(suite->Name(), [travou, pid, &terminou](Connection &c) {
        c.StartTransaction();
        c.ExecuteDirect(u"SELECT 1 FROM tt_sal WHERE codfil = '001' AND codmat = '  302' AND codmul = 0 FOR UPDATE"_s);
        // Signalled only once the lock is held; were the save to start earlier, it could pass the
        // balance row before it is locked.
        travou->set_value();
        // whether the save had begun dividing DAV items (it holds the lock of a write on them)
        // while it waited, watched until it stops waiting
        QString esperou;
        // The watch has no value while the save is not waiting. The loop runs through the time
        // before the wait, notes what it sees during it and leaves when it is over, or when the
        // test reports that OK has returned.
        while (!terminou) {
            if (const std::optional<bool> dividindo = testdb::waitingAfterWritingTo(c, pid, u"tt_ior"_s))
                esperou = *dividindo ? u"esperou dividindo"_s : u"esperou antes de dividir"_s;
            else if (!esperou.isEmpty())
                break;
        }
        // The lock is given up only here, after the save has stopped waiting, so the save cannot
        // get the row and go on.
        c.Rollback();
        return esperou;
    });
    travado.wait();
    respostas.Clear();
    respostas.Queue(6);
    Clica("bt_OK");
    // Ends the loop even if the save never waited; without it the other thread would go on polling
    // and its result would not come.
    terminou = true;
    // A save that never waited would give an empty text and fail here as well.
    EXPECT_EQ(outra.Resultado(), u"esperou antes de dividir"_s);
    // The text after the question about the partial separations. If it is missing, value gives an
    // empty text instead of stopping the test.
    EXPECT_EQ(respostas.Texts().value(1), u"Outra estação está gravando os mesmos itens ou cargas. Nada foi gravado; "
                                          u"tente novamente em instantes."_s);
    EXPECT_EQ(Tabelas(), antes);
}

TEST_F(GravacaoLogistica, AFailedOrderIsUndoneAloneAndTheOrdersBeforeItAreSaved)
{
    suite->Exec(uR"SQL(
CREATE FUNCTION tw_recusa() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.seqive = '        11' THEN RAISE EXCEPTION 'fornecedor bloqueado'; END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tw_recusa BEFORE INSERT ON tt_ivexipe FOR EACH ROW EXECUTE FUNCTION tw_recusa();
)SQL"_s);
    // The item of sale 12 is ordered first and passes the trigger, so the transaction already
    // holds a good order when sale 11 is refused.
    Item(u"115"_s);
    Clica("bt_Encomendar");
    Item(u"111"_s);
    // The item is marked missing before it is ordered, the state in which the failed order must
    // leave it.
    NoItem("FLGEST", u"F"_s);
    respostas.Clear();
    Clica("bt_Encomendar");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Erro ao registrar encomenda!\r\nErro: fornecedor bloqueado"_s});
    EXPECT_EQ(Campo(Itens(), "FLGEST"), u"F"_s);
    // The server takes no further statement in a transaction after an error unless the failed part
    // is rolled back. The transaction goes on, so only the second order was undone.
    EXPECT_TRUE(tela->Dados().db_LogEnt().InTransaction());
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // Only sale 12 has its link; the refused order left nothing behind.
    EXPECT_EQ(Linhas(u"SELECT trim(seqive), numive FROM tt_ivexipe"_s), QStringList{u"12|1"_s});
    EXPECT_EQ(Linhas(u"SELECT trim(sequen), flgest FROM tt_ivo WHERE sequen IN ('       111', '       115') ORDER BY 1"_s),
              (QStringList{u"111|F"_s, u"115|O"_s}));
}

TEST_F(GravacaoLogistica, AnOrderStaysOpenUntilOkOrUndoAndClosingAsks)
{
    // Places one order and checks that it is held open. The cases below reuse it whenever no order
    // is pending.
    const auto encomenda = [&] {
        VisaoSemCarga();
        Item(u"115"_s);
        EXPECT_TRUE(W<QWidget>("bt_Encomendar")->isEnabled());
        Clica("bt_Encomendar");
        EXPECT_EQ(Campo(Itens(), "FLGEST"), u"O"_s);
        EXPECT_TRUE(tela->Dados().db_LogEnt().InTransaction());
        // not committed: the shared session sees nothing yet
        EXPECT_EQ(Linhas(u"SELECT count(*) FROM tt_ivexipe"_s), QStringList{u"0"_s});
    };
    // undo rolls the order back
    encomenda();
    respostas.Queue(6);
    Clica("bt_Desfaz");
    EXPECT_FALSE(tela->Dados().db_LogEnt().InTransaction());
    Item(u"115"_s);
    // Undo takes back the state on the screen as well as the row in the database, from ordered to
    // missing.
    EXPECT_EQ(Campo(Itens(), "FLGEST"), u"F"_s);

    struct Caso {
        const char *nota;
        // The button's number in the message box: 2 is Cancel, 7 is No and 6 is Yes.
        int resposta;
        bool fechada;
        QStringList pedidos;   // the customer-order links in the database afterwards
    };
    // The order of the cases counts: Cancel leaves the screen and its order for the next case, and
    // No closes the screen, so the last case opens another and orders again.
    const Caso casos[] = {
        {"Cancel stays with the order open", 2, false, {u"0"_s}},
        {"No rolls it back and closes", 7, true, {u"0"_s}},
        {"Yes saves it and closes", 6, true, {u"1|001|12|1|A|1.0000|001|302|E|1.0000"_s}},
    };
    for (const Caso &c : casos) {
        // A closed screen is replaced by a new one, which has no transaction yet and so gets its
        // order from the step below.
        if (!tela->isVisible())
            tela = Abre();
        if (!tela->Dados().db_LogEnt().InTransaction())
            encomenda();
        respostas.Clear();
        respostas.Queue(c.resposta);
        tela->close();
        EXPECT_EQ(respostas.Texts().value(0), u"Foram alterados dados na montagem. Deseja gravar as alterações?"_s)
            << c.nota;
        // The low four bits of the flags hold the set of buttons; the mask drops the icon and the
        // default button.
        EXPECT_EQ(respostas.Shown().value(0).flags & 0xF, mb::YESNOCANCEL) << c.nota;
        EXPECT_EQ(!tela->isVisible(), c.fechada) << c.nota;
        // After Yes the link is read together with the sale's item, whose own fields the order
        // changes too. In the other cases counting the links is enough.
        const QStringList pedidos =
            c.resposta == 6 ? Linhas(u"SELECT count(*), x.codfil, trim(x.seqive), x.numive, x.flgest, x.qtdenc,"
                                     u" x.filmat, trim(x.codmat), e.flgfut, e.qtdfut FROM tt_ivexipe x"
                                     u" JOIN tt_ive e ON e.codfil = x.filive AND e.sequen = x.seqive AND e.numite = x.numive"
                                     u" GROUP BY 2, 3, 4, 5, 6, 7, 8, 9, 10"_s)
                            : Linhas(u"SELECT count(*) FROM tt_ivexipe"_s);
        EXPECT_EQ(pedidos, c.pedidos) << c.nota;
    }
    EXPECT_EQ(Linhas(u"SELECT flgest FROM tt_ivo WHERE sequen = '       115'"_s), QStringList{u"O"_s});
}

} // namespace
