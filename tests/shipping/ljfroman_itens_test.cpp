// The notes of a manifest worked as a dispatcher works them, offscreen, on the real server: a
// note typed into a line and verified against the sales and the other manifests, the NF group
// import, adding, removing, cancelling and reactivating lines, the delivery marks, the colours
// of the cells and the change log of the current line.
#include "shipping/romaneio_tela.h"

#include "foundation/ljufnger_formularios.h"
#include "support/screenshot.h"

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QWidget>

using namespace Qt::StringLiterals;

class NotasRomaneioTest : public TelaRomaneioBase {
protected:
    static void SetUpTestSuite() { suite = SuiteNotasRomaneio(u"romaneio_notas"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    DatabaseSuite &Suite() const override { return *suite; }
    static inline DatabaseSuite *suite = nullptr;
};

TEST_F(NotasRomaneioTest, TypedNoteFillsItsLine)
{
    NovoComMotorista();
    // the number first: nothing is verified until the four boxes are filled
    DigitaCelula(u"NUMNOT"_s, u"123"_s);
    DigitaCelula(u"NUMECF"_s, u"001"_s);
    DigitaCelula(u"FILVEN"_s, u"001"_s);
    EXPECT_TRUE(Item("SEQVEN").isEmpty());
    // a one-letter series is looked up with its trailing blank, the number right-aligned
    DigitaCelula(u"CODSER"_s, u"1"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(Item("SEQVEN"), u"     50005"_s);
    EXPECT_EQ(Item("FILCLI") + Item("CODCLI"), u"001   201"_s);
    EXPECT_EQ(Item("NOMCLI"), u"JOSE DA SILVA"_s);
    // the delivery address of the sale, with its region
    EXPECT_EQ(Item("ENDERE"), u"RUA AUGUSTA"_s);
    EXPECT_EQ(Item("CODCEP"), u"01310"_s);
    EXPECT_EQ(Item("REGIAO"), u"CENTRO"_s);
    EXPECT_EQ(Itens().FieldByName(u"VLRLIQ"_s).DisplayText(), u"123,45"_s);
    EXPECT_EQ(Itens().FieldByName(u"DATHOR"_s).AsDateTime(), QDateTime(QDate(2026, 4, 1), QTime(10, 0)));
    // the sale 002/50005 of the same number, active on 001/51, is another sale
    Desfaz();
}

TEST_F(NotasRomaneioTest, RefusedNotesEmptyTheChangedCell)
{
    struct Caso {
        const char *nota;
        QString antes;         // a note typed on a first line (empty: none)
        QString filial, serie, ecf, numero;
        QString mensagem;      // empty: accepted
    };
    const Caso casos[] = {
        {"an unknown note", QString(), u"001"_s, u"1"_s, u"001"_s, u"999"_s, u"Venda não registrada."_s},
        {"the same sale twice", u"123"_s, u"001"_s, u"1"_s, u"001"_s, u"123"_s,
         u"Os dados desta venda já foram registrados neste romaneio."_s},
        {"a sale active on another manifest", QString(), u"001"_s, u"1"_s, u"001"_s, u"5008"_s,
         u"Os dados desta venda já foram registrados no romaneio código 51."_s},
        {"a sale with cancelled lines only", QString(), u"001"_s, u"1"_s, u"001"_s, u"5007"_s, QString()},
    };
    for (const Caso &c : casos) {
        NovoComMotorista();
        if (!c.antes.isEmpty()) {
            DigitaNota(u"001"_s, u"1"_s, u"001"_s, c.antes);
            W<QPushButton>("BtnInclui")->click();
        }
        respostas.Clear();
        DigitaNota(c.filial, c.serie, c.ecf, c.numero);
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nota;
            EXPECT_EQ(Item("NUMNOT").trimmed(), c.numero) << c.nota;
            EXPECT_FALSE(Item("NOMCLI").isEmpty()) << c.nota;
        } else {
            EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem}) << c.nota;
            EXPECT_TRUE(Item("NUMNOT").isEmpty()) << c.nota;   // the number was typed last
            EXPECT_TRUE(Item("NOMCLI").isEmpty()) << c.nota;
            EXPECT_EQ(Item("FILVEN") + Item("CODSER").trimmed() + Item("NUMECF"), c.filial + c.serie + c.ecf)
                << c.nota;
        }
        Desfaz();
    }

    // A sale active on a manifest of this number in another branch is on another manifest.
    NovoComMotorista();
    const QString numero = Cabecalho("SEQUEN");
    suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, flgest) VALUES ('002', '%1', 'A');"
                u"INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest) VALUES "
                u"('002', '%1', '001', '     50006', '         0', 'N')"_s.arg(numero));
    respostas.Clear();
    DigitaNota(u"001"_s, u"1"_s, u"001"_s, u"5006"_s);
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Os dados desta venda já foram registrados no romaneio código "_s + numero.trimmed() + u"."_s});
    Desfaz();
    suite->Exec(u"DELETE FROM tt_iro WHERE codfil = '002' AND sequen = '%1'; DELETE FROM tt_rom WHERE codfil = '002' "
                u"AND sequen = '%1'"_s.arg(numero));
}

TEST_F(NotasRomaneioTest, IncompleteLineBlocksANewOne)
{
    NovoComMotorista();
    DigitaCelula(u"FILVEN"_s, u"001"_s);
    respostas.Clear();
    W<QPushButton>("BtnInclui")->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"A Série (Nota Fiscal) da Venda deve ser preenchida.\n"
                                             u"O Nº da ECF da Venda deve ser preenchida.\n"
                                             u"O Nº da Nota Fiscal da Venda deve ser preenchida."_s});
    EXPECT_EQ(Itens().RecordCount(), 1);
    // complete, the next line comes
    DigitaCelula(u"CODSER"_s, u"1"_s);
    DigitaCelula(u"NUMECF"_s, u"001"_s);
    DigitaCelula(u"NUMNOT"_s, u"123"_s);
    respostas.Clear();
    QTest::keyClick(W<DBGrid>("gdItens"), Qt::Key_Insert);
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Itens().RecordCount(), 2);
    EXPECT_EQ(Itens().RecNo(), 2);
    EXPECT_EQ(W<QPushButton>("BtnAtiva")->toolTip(), u"Desativar Registro."_s);
    // the new line, not stored, is removed with Delete
    QTest::keyClick(W<DBGrid>("gdItens"), Qt::Key_Delete);
    EXPECT_EQ(Itens().RecordCount(), 1);
    Desfaz();
}

TEST_F(NotasRomaneioTest, GroupImportAppendsTheMarkedNotes)
{
    NovoComMotorista();
    // cancelled: said, and the empty line started by "Novo" is dropped
    cancelaGrupo = true;
    QTest::keyClick(W<QWidget>("DBFILMOT"), Qt::Key_F6);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhuma nota foi selecionada!"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
    EXPECT_EQ(Itens().RecordCount(), 0);

    cancelaGrupo = false;
    notasDoGrupo = {u"123"_s, u"5007"_s};
    respostas.Clear();
    W<QPushButton>("BtnGrupo")->click();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    ASSERT_EQ(Itens().RecordCount(), 2);
    QStringList linhas;
    for (Itens().First(); !Itens().Eof(); Itens().Next())
        linhas << Item("CODFIL") + u'|' + Item("SEQUEN") + u'|' + Item("FILVEN") + Item("SEQVEN") + u'|' + Item("SEQCAN")
                      + u'|' + Item("FLGEST") + u'|' + Item("FILUSU") + Item("CODUSU") + u'|' + Item("NUMNOT").trimmed()
                      + u'|' + Item("NOMCLI");
    const QString chave = Cabecalho("CODFIL") + u'|' + Cabecalho("SEQUEN") + u'|';
    EXPECT_EQ(linhas, (QStringList{chave + u"001     50005|         0|N|001     2|123|JOSE DA SILVA"_s,
                                   chave + u"001     50007|         0|N|001     2|5007|CONFECÇÕES ARAPUÃ LTDA"_s}));

    // OK without a marked note imports nothing
    notasDoGrupo.clear();
    W<QPushButton>("BtnGrupo")->click();
    EXPECT_EQ(Itens().RecordCount(), 2);
    Desfaz();
}

TEST_F(NotasRomaneioTest, LeavingTheNumberOfARefusedNoteOpensTheGroupForThatLine)
{
    NovoComMotorista();
    DigitaCelula(u"FILVEN"_s, u"001"_s);
    DigitaCelula(u"NUMECF"_s, u"001"_s);
    DigitaCelula(u"NUMNOT"_s, u"123"_s);
    DigitaCelula(u"CODSER"_s, u"9"_s);   // no such note: the series is emptied
    ASSERT_EQ(respostas.Texts(), QStringList{u"Venda não registrada."_s});
    ASSERT_TRUE(Item("CODSER").isEmpty());
    // the number still typed: leaving it opens the dialog, whose note fills this line
    notasDoGrupo = {u"5006"_s};
    DBGrid *g = W<DBGrid>("gdItens");
    g->setCurrentIndex(g->model()->index(0, g->ColumnIndex(u"NUMNOT"_s)));
    g->setCurrentIndex(g->model()->index(0, g->ColumnIndex(u"OBSERV"_s)));
    EXPECT_EQ(dialogosGrupo, 1);
    ASSERT_EQ(Itens().RecordCount(), 1);
    EXPECT_EQ(Item("SEQVEN") + Item("CODSER").trimmed() + Item("NUMNOT").trimmed(), u"     5000615006"_s);
    EXPECT_EQ(Item("NOMCLI"), u"JOANA D'AVILA"_s);
    // leaving it again: the line is a chosen note now
    g->setCurrentIndex(g->model()->index(0, g->ColumnIndex(u"NUMNOT"_s)));
    g->setCurrentIndex(g->model()->index(0, g->ColumnIndex(u"OBSERV"_s)));
    EXPECT_EQ(dialogosGrupo, 1);
    Desfaz();
}

TEST_F(NotasRomaneioTest, StoredLinesAreCancelledAndReactivatedNeverDeleted)
{
    AbreNumero(u"51"_s);
    W<QTabWidget>("PageControl")->setCurrentWidget(W<QWidget>("tsNotasFiscais"));
    ASSERT_TRUE(Itens().Locate(u"SEQVEN"_s, u"     50008"_s));
    respostas.Clear();
    W<QPushButton>("BtnExclui")->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Esse item já foi gravado portanto não pode ser excluído."_s});
    EXPECT_EQ(Itens().RecordCount(), 3);

    W<QPushButton>("BtnAtiva")->click();
    EXPECT_EQ(Item("FLGEST"), u"C"_s);
    EXPECT_EQ(W<QPushButton>("BtnAtiva")->toolTip(), u"Ativar Registro."_s);
    W<QPushButton>("BtnAtiva")->click();
    EXPECT_EQ(Item("FLGEST"), u"N"_s);
    EXPECT_EQ(W<QPushButton>("BtnAtiva")->toolTip(), u"Desativar Registro."_s);
    // nothing is written before the save
    EXPECT_EQ(Banco(u"SELECT flgest FROM tt_iro WHERE sequen = '        51' AND seqven = '     50008'"_s), u"N"_s);
    Desfaz();

    // the sale of a cancelled line active on another manifest stays cancelled here
    AbreNumero(u"2"_s);
    ASSERT_TRUE(Itens().Locate(u"SEQVEN"_s, u"     50002"_s));
    respostas.Clear();
    W<QPushButton>("BtnAtiva")->click();
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Não é possível ativar este item, a venda está registrada em outro romaneio!"_s});
    EXPECT_EQ(Item("FLGEST"), u"C"_s);
    Desfaz();
}

TEST_F(NotasRomaneioTest, DeliveryMarksAndTheDeliveryDate)
{
    const auto entregas = [&] {
        QStringList r;
        for (Itens().First(); !Itens().Eof(); Itens().Next())
            r << Item("SEQVEN").trimmed() + u'=' + Item("ENTREG") + u'/'
                     + Itens().FieldByName(u"DATENT"_s).AsDateTime().date().toString(u"dd-MM"_s);
        return r;
    };
    AbreNumero(u"1"_s);   // 50001 not delivered (no mark), 50002 delivered
    respostas.Clear();
    W<QPushButton>("BtnAplicar")->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Informa a data de entrega!"_s});
    // the date goes to the delivered lines only
    W<QDateEdit>("dtEntrega")->setDate(QDate(2026, 4, 20));
    W<QPushButton>("BtnAplicar")->click();
    EXPECT_EQ(entregas(), (QStringList{u"50001=/"_s, u"50002=E/20-04"_s}));

    Itens().Last();
    W<QPushButton>("BtnInverte")->click();
    // a line without a mark is as one marked "A": both change
    EXPECT_EQ(entregas(), (QStringList{u"50001=E/"_s, u"50002=A/20-04"_s}));
    EXPECT_EQ(Itens().RecNo(), 2);   // the current line stays
    W<QPushButton>("BtnDesmarca")->click();
    EXPECT_EQ(entregas(), (QStringList{u"50001=A/"_s, u"50002=A/20-04"_s}));
    W<QPushButton>("BtnMarca")->click();
    EXPECT_EQ(entregas(), (QStringList{u"50001=E/"_s, u"50002=E/20-04"_s}));
    // nothing is written before the save
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tt_iro WHERE sequen = '         1' AND datent IS NOT NULL"_s), u"0"_s);
    Desfaz();
}

TEST_F(NotasRomaneioTest, LogAndColoursFollowTheLine)
{
    // a change of a line logged by the database
    suite->Exec(u"UPDATE tt_iro SET observ = 'LIGAR ANTES' WHERE sequen = '        51' AND seqven = '     50008'"_s);
    AbreNumero(u"51"_s);
    W<QTabWidget>("PageControl")->setCurrentWidget(W<QWidget>("tsNotasFiscais"));
    ASSERT_TRUE(Itens().Locate(u"SEQVEN"_s, u"     50008"_s));
    Query &log = *dm->qrLog;
    QStringList mensagens;
    for (log.First(); !log.Eof(); log.Next())
        mensagens << log.FieldByName(u"MSGLOG"_s).AsString();
    mensagens.sort();   // both may carry the same second
    EXPECT_EQ(mensagens, (QStringList{u"Inclusão"_s, u"OBSERV: (vazio) -> LIGAR ANTES"_s}));
    ASSERT_TRUE(Itens().Locate(u"FILVEN;SEQVEN"_s, {u"002"_s, u"     50005"_s}));
    EXPECT_EQ(log.RecordCount(), 1);
    EXPECT_EQ(log.FieldByName(u"SEQVEN"_s).AsString(), u"     50005"_s);

    // typed cells in the tip colour, the others as they can be changed
    DBGrid *g = W<DBGrid>("gdItens");
    const auto fundo = [&](const char *campo) {
        return g->CellColors(Itens().RecNo() - 1, g->ColumnIndex(QString::fromLatin1(campo)), false).background;
    };
    EXPECT_EQ(fundo("CODSER"), CorObrigatorio());
    EXPECT_EQ(fundo("FILVEN"), CorDesabilitado());   // a stored line keeps its branch
    EXPECT_EQ(fundo("OBSERV"), CorHabilitado());
    EXPECT_EQ(fundo("NOMCLI"), CorDesabilitado());
    EXPECT_TRUE(Itens().FieldByName(u"FILVEN"_s).ReadOnly());
    SalvaTela(tela, u"frmRomaneio_notas_log"_s);
    Desfaz();

    // a cancelled manifest keeps the grid's colours
    AbreNumero(u"4"_s);
    EXPECT_FALSE(g->CellColors(0, g->ColumnIndex(u"CODSER"_s), false).background.isValid());
    Desfaz();
}
