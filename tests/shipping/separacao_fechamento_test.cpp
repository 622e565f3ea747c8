// Closing a picking on the picking screen, offscreen on the real server: a complete picking,
// the splits of a partial one into new DAV and restock items (amounts and copied columns read
// back), closing with differences by permission 431 (the picker's, a supervisor's through the
// authorisation dialog, refused), a line fully missing, the cancellation and the redo, goods
// checking, the DAV's order export file, and the picking report printed to PDF.
#include "separacao_posto.h"

#include "foundation/ljucaminhos.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "shell/ljfckaut.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"
#include "shipping/ljrsepme.h"
#include "support/outrasessao.h"
#include "support/print.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The columns a split copies from the DAV item it divides.
const QString kCopiadasOrcamento =
    u"codfil, tipped, numped, filive, seqive, numive, tipent, filend, numend, filres, filmat, codmat, codcor, codtam, "
    "peripi, vlrite, filfor, codfor, preuni, result, vlrent, numfor, montar, phomar, photip, phoiso, phoout, promoc, "
    "filpar, codpar, tippar, filusu, codusu, aplica, repete, period, diadur, codmul, codamb, fildou, seqdou, fileqp, "
    "seqeqp, tippgt, filrct, seqrct"_s;
const QString kCopiadasReposicao =
    u"codfil, numped, flgest, filent, filmat, codmat, codcor, codtam, codmoe, unicom, univen, ipiite, vlrven, filico, "
    "seqico, icmite, vlrdes, codbus, codmul, valcon, datreb, filive, seqive, numive"_s;

// The columns of a list, each of a table alias, and the comparison of two aliases' values.
QString Colunas(const QString &lista, const QString &alias)
{
    QStringList colunas = lista.split(u", "_s);
    for (QString &c : colunas)
        c.prepend(alias + u'.');
    return colunas.join(u", "_s);
}
QString Iguais(const QString &lista)
{
    return u"(%1) IS NOT DISTINCT FROM (%2)"_s.arg(Colunas(lista, u"a"_s), Colunas(lista, u"b"_s));
}
// How many items of the order, past the first, hold the first item's value in every column of the
// list: a (and b, the first) aliases of the table, joined on the order's key.
QString ContaCopias(const QString &tabela, const QString &chave, const QString &onde, const QString &lista)
{
    QStringList juncao;
    for (const QString &c : chave.split(u", "_s))
        juncao << u"b.%1 = a.%1"_s.arg(c);
    return u"SELECT count(*) FROM %1 a JOIN %1 b ON %2 AND b.numite = 1 WHERE %3 AND a.numite > 1 AND %4"_s.arg(
        tabela, juncao.join(u" AND "_s), onde, Iguais(lista));
}

// Types into a field of the authorisation dialog as a person does.
void Digita(QDialog &d, const char *campo, const QString &texto)
{
    auto *e = d.findChild<QLineEdit *>(QString::fromLatin1(campo));
    e->setFocus();
    for (QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

class FechamentoSeparacaoTest : public separacao::PostoSeparacao {
protected:
    // A row of a table read by the other station, as text "a|b|c" (NULL empty).
    QStringList Linhas(const QString &sql)
    {
        Query q(&outra);
        q.SQL().SetText(sql);
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList valores;
            for (int i = 0; i < q.FieldCount(); ++i)
                valores << q.Fields(i).AsString();
            linhas << valores.join(u'|');
        }
        return linhas;
    }
};

TEST_F(FechamentoSeparacaoTest, ACompletePickingClosesEveryLineEvenWhenTheFilterHidesThem)
{
    Pedido(u"92000001"_s, {{u"CAM100-PT-P"_s, 2, 39.90}, {u"CAL200-AZ-M"_s, 1, 62.00}});
    Abre();
    QTest::keyClick(Entrada(), Qt::Key_F10);   // "Somente Em Aberto"
    AbrePedido(u"92000001"_s);
    Le(u"2XCAM100-PT-P"_s);
    Le(u"CAL200-AZ-M"_s);
    EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 0);   // nothing open is shown
    QTest::keyClick(Entrada(), Qt::Key_F12);
    EXPECT_EQ(Entregas(u"92000001"_s), (QStringList{u"1:E:2:"_s, u"2:E:1:"_s}));
    EXPECT_TRUE(respostas.Shown().isEmpty());   // complete: no question
    EXPECT_FALSE(tela->TemDocumento());
    EXPECT_TRUE(W<QAbstractButton>("btPedido")->isEnabled());
    EXPECT_FALSE(suite->Geral().InTransaction());
    QTest::keyClick(Entrada(), Qt::Key_F10);
}

TEST_F(FechamentoSeparacaoTest, ThePartialPickingSplitsTheRestAndTheMissingIntoNewDavItems)
{
    // 10 shirts: 7 picked and 2 declared missing; the item carries what a split copies
    Pedido(u"92000002"_s, {{u"CAM100-PT-P"_s, 10, 39.90}});
    suite->Exec(u"UPDATE tt_ior SET tipent = '1', filend = '001', numend = 2, filres = '001', peripi = 5, filfor = '001',"
                " codfor = '   101', preuni = 45.5, result = 1, vlrent = 41, numfor = 'F-123', montar = 'T', phomar = 'M',"
                " photip = 'T', phoiso = 'I', phoout = 'O', promoc = 'F', filpar = '001', codpar = '   201', tippar = 'C',"
                " filusu = '001', codusu = '     3', aplica = 'T', repete = 'F', period = 2, diadur = 3, codmul = 0,"
                " codamb = 4, fildou = '001', seqdou = '        11', fileqp = '001', seqeqp = '        12', tippgt = '1',"
                " filrct = '001', seqrct = '        13', perent = 'M', flgivo = 'P'"
                " WHERE numped = '92000002'"_s);
    Abre();
    AbrePedido(u"92000002"_s);
    Le(u"7XCAM100-PT-P"_s);
    Le(u"F2XCAM100-PT-P"_s);
    respostas.Queue(mb::IDNO);   // not closed with the difference
    Le(u"C"_s);
    ASSERT_EQ(respostas.Texts(), QStringList{u"As quantidades não conferem, deseja encerrar a NF/Pedido mesmo assim?"_s});
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Confirmação"_s);
    EXPECT_EQ(respostas.Shown().at(0).flags, mb::YESNO + mb::ICONQUESTION);

    // the item keeps 7; a new item of 1 to pick later; a new item of the 2 missing
    EXPECT_EQ(Linhas(u"SELECT numite, ordite, qtdite, qtdent, flgest, flgivo, vlrcus, vlrpgt, qtdpre,"
                     " filori || tipori || numori || '/' || iteori, entreg IS NOT NULL AND atu_em IS NOT NULL"
                     " FROM tt_ior WHERE numped = '92000002' ORDER BY numite"_s),
              (QStringList{u"1|1|7.0000||A|P|140.00|279.30|||False"_s,
                           u"2|2|1.0000|0.0000|A|A|20.00|39.90||001O92000002/1|True"_s,
                           u"3|3|2.0000|0.0000|A|A|40.00|79.80||001O92000002/1|True"_s}));
    // every listed column copied
    EXPECT_EQ(separacao::Valor(outra, ContaCopias(u"tt_ior"_s, u"codfil, tipped, numped"_s, u"a.numped = '92000002'"_s,
                                       kCopiadasOrcamento))
                  .toInt(),
              2);
    // the delivery items: picked, open to pick later, missing on no load; the new ones the picker's
    EXPECT_EQ(Entregas(u"92000002"_s), (QStringList{u"1:P:7:"_s, u"2:A::0"_s, u"3:F:0:2"_s}));
    // the picker's code as TT_USU keeps it, right-aligned to its 6 characters
    EXPECT_EQ(Linhas(u"SELECT filusu, codusu, signat, coalesce(filrom, '-') FROM tt_ivo"
                     " WHERE numped = '92000002' AND numite > 1 ORDER BY numite"_s),
              (QStringList{u"001|     8|0|-"_s, u"001|     8|0|-"_s}));
    // the picking stays on the screen with its message, its lines read again
    EXPECT_TRUE(tela->TemDocumento());
    EXPECT_EQ(Mensagem(), u"As quantidades não conferem"_s);
    EXPECT_EQ(Detalhe(), u"com a NF/Pedido!"_s);
    EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 3);
}

// The splits of a partial picking of reserving DAV items (shirts and trousers) each move their
// item's reservation; so the close locks the sales they were invoiced into and every balance row
// they move, in key order, before the first split, and two stations splitting items of the same
// goods in other orders take turns instead of each holding a balance row the other waits for.
// Another station holds the trousers' balance row until the close waits for it: the close had
// split nothing yet, and once let go it splits both.
TEST_F(FechamentoSeparacaoTest, ThePartialPickingLocksItsBalancesInKeyOrderBeforeTheFirstSplit)
{
    Pedido(u"92000191"_s, {{u"CAM100-PT-P"_s, 4, 39.90}, {u"CAL200-AZ-M"_s, 3, 62.00}});
    suite->Exec(u"UPDATE tt_ior SET flgest = 'R' WHERE numped = '92000191'"_s);
    Abre();
    AbrePedido(u"92000191"_s);
    Le(u"3XCAM100-PT-P"_s);
    Le(u"2XCAL200-AZ-M"_s);
    const int pid = suite->Geral().BackendPid();
    auto travou = std::make_shared<std::promise<void>>();
    std::future<void> travado = travou->get_future();
    std::atomic<bool> terminou{false};
    testdb::OutraSessao estacao(suite->Name(), [travou, pid, &terminou](Connection &c) {
        c.StartTransaction();
        c.ExecuteDirect(u"INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul)"
                        " SELECT '001', filmat, codmat, codcor, codtam, 0 FROM tt_gra WHERE refpro = 'CAL200-AZ-M'"
                        " ON CONFLICT DO NOTHING;"
                        "SELECT 1 FROM tt_sal sal JOIN tt_gra gra ON gra.filmat = sal.filmat AND gra.codmat = sal.codmat"
                        " AND gra.codcor = sal.codcor AND gra.codtam = sal.codtam"
                        " WHERE gra.refpro = 'CAL200-AZ-M' AND sal.codfil = '001' AND sal.codmul = 0 FOR UPDATE OF sal"_s);
        travou->set_value();
        // whether the close had begun splitting (it holds the lock of a write on the DAV items)
        // when it waited
        QString esperou;
        while (!terminou && esperou.isEmpty()) {
            if (const std::optional<bool> dividindo = testdb::waitingAfterWritingTo(c, pid, u"tt_ior"_s))
                esperou = *dividindo ? u"esperou dividindo"_s : u"esperou antes de dividir"_s;
        }
        c.Rollback();
        return esperou;
    });
    travado.wait();
    respostas.Queue(mb::IDNO);   // not closed with the differences
    Le(u"C"_s);
    terminou = true;
    EXPECT_EQ(estacao.Resultado(), u"esperou antes de dividir"_s);
    EXPECT_EQ(Linhas(u"SELECT numite, qtdite FROM tt_ior WHERE numped = '92000191' ORDER BY numite"_s),
              (QStringList{u"1|3.0000"_s, u"2|2.0000"_s, u"3|1.0000"_s, u"4|1.0000"_s}));
}

TEST_F(FechamentoSeparacaoTest, ClosingWithDifferencesTakesPermission431OfThePickerOrOfWhoeverTheDialogAccepts)
{
    struct Caso {
        const char *descricao;
        QString numero;
        bool picker431;
        QString usuario, senha;   // typed in the authorisation dialog; empty: the dialog is left
        QStringList entregas;
    };
    const QStringList encerrado = {u"1:E:7:"_s, u"2:E::"_s, u"3:A::0"_s};   // closed, nothing counted stays so
    const QStringList naoEncerrado = {u"1:P:7:"_s, u"2:A::"_s, u"3:A::0"_s};
    const Caso casos[] = {
        {"the picker has 431", u"92000011"_s, true, {}, {}, encerrado},
        {"a supervisor in the dialog", u"92000012"_s, false, u"SUPERVISOR"_s, u"741596"_s, encerrado},
        {"a user without 431 in the dialog", u"92000013"_s, false, u"VENDEDOR"_s, u"vendedor"_s, naoEncerrado},
        {"the dialog left", u"92000014"_s, false, {}, {}, naoEncerrado},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        Pedido(c.numero, {{u"CAM100-PT-P"_s, 10, 39.90}, {u"CAL200-AZ-M"_s, 1, 62.00}});
        suite->Exec(c.picker431 ? u"INSERT INTO user_permission (filusu, codusu, numper) VALUES ('001', '     8', 431)"_s
                                : u"DELETE FROM user_permission WHERE codusu = '     8' AND numper = 431"_s);
        QStringList dialogos;
        SetModalRunner([&](QDialog &d) {
            dialogos << d.objectName();
            if (c.usuario.isEmpty())
                return int(QDialog::Rejected);
            d.show();
            Digita(d, "edNome", c.usuario);
            Digita(d, "edSenha", c.senha);
            QTest::keyClick(d.findChild<QLineEdit *>(u"edSenha"_s), Qt::Key_Return);
            const int r = d.result();
            d.hide();
            return r;
        });
        Abre();
        AbrePedido(c.numero);
        Le(u"7XCAM100-PT-P"_s);
        respostas.Queue(mb::IDYES);
        QTest::keyClick(Entrada(), Qt::Key_F12);
        EXPECT_EQ(dialogos, c.picker431 ? QStringList() : QStringList{u"frmAutoriza"_s});
        EXPECT_EQ(Entregas(c.numero), c.entregas);
        EXPECT_EQ(tela->TemDocumento(), c.entregas == naoEncerrado);
        SetModalRunner(nullptr);
    }
    suite->Exec(u"DELETE FROM user_permission WHERE codusu = '     8' AND numper = 431"_s);
}

TEST_F(FechamentoSeparacaoTest, AFullyMissingLineAndAPickingWithoutThePartialRight)
{
    // with the right: a line declared missing whole is "F", no item is split off
    Pedido(u"92000021"_s, {{u"CAM100-PT-P"_s, 3, 39.90}, {u"CAL200-AZ-M"_s, 1, 62.00}});
    Abre();
    AbrePedido(u"92000021"_s);
    Le(u"F3XCAM100-PT-P"_s);
    Le(u"CAL200-AZ-M"_s);
    respostas.Queue(mb::IDNO);
    Le(u"C"_s);
    EXPECT_EQ(Entregas(u"92000021"_s), (QStringList{u"1:F::"_s, u"2:P:1:"_s}));
    EXPECT_EQ(separacao::Valor(outra, u"SELECT count(*) FROM tt_ior WHERE numped = '92000021'"_s).toInt(), 2);

    // without it: nothing is asked, an incomplete picking is never closed, complete lines are "P"
    Permissoes(false);
    Pedido(u"92000022"_s, {{u"CAM100-PT-P"_s, 2, 39.90}, {u"CAL200-AZ-M"_s, 1, 62.00}});
    Abre();
    AbrePedido(u"92000022"_s);
    Le(u"2XCAM100-PT-P"_s);
    for (int vez = 0; vez < 2; ++vez) {
        Le(u"C"_s);
        EXPECT_TRUE(respostas.Shown().isEmpty());
        EXPECT_EQ(Entregas(u"92000022"_s), (QStringList{u"1:P:2:"_s, u"2:A::"_s}));
        EXPECT_TRUE(tela->TemDocumento());
        EXPECT_EQ(Mensagem(), u"As quantidades não conferem"_s);
    }
    Le(u"CAL200-AZ-M"_s);
    Le(u"C"_s);
    EXPECT_EQ(Entregas(u"92000022"_s), (QStringList{u"1:E:2:"_s, u"2:E:1:"_s}));
    EXPECT_FALSE(tela->TemDocumento());
}

TEST_F(FechamentoSeparacaoTest, ARestockSplitTakesItsShareOfTheValuesAndOfTheIcms)
{
    suite->Exec(u"INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, datped)"
                " VALUES ('001', '    9200', 'A', '001', '     0', localtimestamp(0));"
                "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, qtdped, vlruni,"
                " vlrite, basicm, icmite, vlricm, outicm, iseicm, filent, codmoe, unicom, univen, ipiite, vlrven, vlrdes,"
                " codbus, codmul, valcon)"
                " SELECT '001', '    9200', 1, filmat, codmat, codcor, codtam, 'A', 10, 10, 10, 100, 100, 18, 18, 10, 5,"
                " '002', 1, 'UN', 'UN', 2, 49.90, 1.5, 'B1', 0, 1 FROM tt_gra WHERE refpro = 'CAM100-PT-P'"_s);
    Abre();
    AbreReposicao(u"9200"_s);
    ASSERT_TRUE(tela->TemDocumento());
    Le(u"6XCAM100-PT-P"_s);
    respostas.Queue(mb::IDNO);
    Le(u"C"_s);
    EXPECT_EQ(Linhas(u"SELECT numite, qtdite, qtdped, vlrite, vlruni, basicm, vlricm, outicm, iseicm, qtdcan, qtdent,"
                     " coalesce(filori || pedori || '/' || iteori, '-') FROM tt_ipe WHERE numped = '    9200'"
                     " ORDER BY numite"_s),
              (QStringList{u"1|6.0000|6.00|60.00|10.0000|60.00|10.80|6.00|3.00|0.00|0.00|-"_s,
                           u"2|4.0000|4.00|40.00|10.0000|40.00|7.20|4.00|2.00|0.00|0.00|001    9200/1"_s}));
    EXPECT_EQ(separacao::Valor(outra, ContaCopias(u"tt_ipe"_s, u"codfil, numped"_s, u"a.numped = '    9200'"_s, kCopiadasReposicao))
                  .toInt(),
              1);
    EXPECT_EQ(Linhas(u"SELECT iteipe, numipe, flgest, coalesce(contem::text, '-') FROM tt_ivo WHERE filipe = '001'"
                     " AND numipe = '    9200' ORDER BY iteipe"_s),
              (QStringList{u"1|    9200|P|6.0000"_s, u"2|    9200|A|-"_s}));
}

TEST_F(FechamentoSeparacaoTest, ACancellationTakesTwoStepsAndARedoCreatesTheItemsAgain)
{
    Pedido(u"92000031"_s, {{u"CAM100-PT-P"_s, 2, 39.90}});
    Abre();
    AbrePedido(u"92000031"_s);   // creates the delivery items: this load cannot cancel them
    EXPECT_FALSE(W<QAbstractButton>("btCancela")->isEnabled());
    Le(u"1XCAM100-PT-P"_s);
    tela->close();
    Abre();
    AbrePedido(u"92000031"_s);
    ASSERT_TRUE(W<QAbstractButton>("btCancela")->isEnabled());
    QTest::keyClick(Entrada(), Qt::Key_F4);
    EXPECT_EQ(Mensagem(), u"Confirma cancelar esta separação?"_s);
    EXPECT_EQ(Entregas(u"92000031"_s), QStringList{u"1:A:1:"_s});   // nothing yet
    QTest::keyClick(Entrada(), Qt::Key_F12);
    EXPECT_TRUE(Entregas(u"92000031"_s).isEmpty());
    EXPECT_FALSE(tela->TemDocumento());

    // a picked restock order: the redo is asked at the load and done by OK
    suite->Exec(u"INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, datped)"
                " VALUES ('001', '    9300', 'A', '001', '     0', localtimestamp(0));"
                "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, vlruni)"
                " SELECT '001', '    9300', 1, filmat, codmat, codcor, codtam, 'A', 2, 10 FROM tt_gra"
                " WHERE refpro = 'CAM100-PT-P';"
                "INSERT INTO tt_ivo (filvol, filipe, numipe, iteipe, contem, flgest, filusu, codusu)"
                " VALUES ('001', '001', '    9300', 1, 2, 'E', '001', '     1')"_s);
    const QString antes = separacao::Valor(outra, u"SELECT sequen FROM tt_ivo WHERE numipe = '    9300'"_s).toString();
    Abre();
    AbreReposicao(u"9300"_s);
    ASSERT_TRUE(tela->TemDocumento());
    EXPECT_EQ(tela->PendenciaAtual(), 1);
    EXPECT_EQ(Mensagem(), u"Este Pedido de Reposição já foi separado!"_s);
    Le(u"1XCAM100-PT-P"_s);   // ignored while the redo waits
    QTest::keyClick(Entrada(), Qt::Key_F12);
    EXPECT_EQ(Linhas(u"SELECT flgest, coalesce(contem::text, '-'), sequen <> '%1' FROM tt_ivo"
                     " WHERE numipe = '    9300'"_s.arg(antes)),
              QStringList{u"A|-|True"_s});
    EXPECT_TRUE(tela->TemDocumento());
    EXPECT_EQ(tela->PendenciaAtual(), 0);
    Le(u"2XCAM100-PT-P"_s);
    EXPECT_EQ(Linhas(u"SELECT contem FROM tt_ivo WHERE numipe = '    9300'"_s), QStringList{u"2.0000"_s});
}

TEST_F(FechamentoSeparacaoTest, GoodsCheckingStaysUntilItsCountsAgree)
{
    Pedido(u"92000041"_s, {{u"CAM100-PT-P"_s, 2, 39.90}, {u"CAL200-AZ-M"_s, 1, 62.00}});
    Abre();
    AbrePedido(u"92000041"_s);
    Le(u"2XCAM100-PT-P"_s);
    Le(u"CAL200-AZ-M"_s);
    Le(u"C"_s);
    ASSERT_EQ(Entregas(u"92000041"_s), (QStringList{u"1:E:2:"_s, u"2:E:1:"_s}));

    Abre(1);
    AbrePedido(u"92000041"_s, separacao::kConferente, separacao::kSenhaConferente);
    ASSERT_TRUE(tela->TemDocumento());
    Le(u"1XCAM100-PT-P"_s);
    EXPECT_EQ(separacao::Valor(outra, u"SELECT conferido FROM tt_ivo WHERE numped = '92000041' AND numite = 1"_s).toDouble(), 1);
    Le(u"C"_s);
    EXPECT_EQ(Mensagem(), u"Conferência com diferenças!"_s);
    EXPECT_TRUE(tela->TemDocumento());
    EXPECT_TRUE(ConferenciaRevelada);
    QTest::keyClick(Entrada(), Qt::Key_F5);
    EXPECT_EQ(Mensagem(), u"Conferência com diferenças!"_s);
    EXPECT_EQ(tela->PendenciaAtual(), 3);
    Le(u"1XCAM100-PT-P"_s);
    Le(u"CAL200-AZ-M"_s);
    EXPECT_EQ(tela->PendenciaAtual(), 0);
    QTest::keyClick(Entrada(), Qt::Key_F5);
    EXPECT_EQ(Titulo(), u"Mensagem"_s);
    EXPECT_EQ(Mensagem(), u"Conferência realizada com sucesso!"_s);
    Le(u"C"_s);
    EXPECT_FALSE(tela->TemDocumento());
    // checking writes counts only
    EXPECT_EQ(Linhas(u"SELECT flgest, contem, conferido FROM tt_ivo WHERE numped = '92000041' ORDER BY numite"_s),
              (QStringList{u"E|2.0000|2.0000"_s, u"E|1.0000|1.0000"_s}));
    EXPECT_TRUE(respostas.Shown().isEmpty());
}

TEST_F(FechamentoSeparacaoTest, TheOrderExportFileGoesOnlyWhenTheSaveCommits)
{
    QTemporaryDir compartilhada;   // stands for the branch's share F:\LOJARA\PEDIDOS
    SetPathMappings({{u"F:\\LOJARA\\PEDIDOS"_s, compartilhada.path()}});
    suite->Exec(u"UPDATE tt_tpr SET codctr = 3 WHERE codfil = '001' AND codpre = 2"_s);
    Pedido(u"92000051"_s, {{u"CAM100-PT-P"_s, 10, 39.90}});
    Pedido(u"92000052"_s, {{u"CAM100-PT-P"_s, 2, 39.90}});
    suite->Exec(u"UPDATE tt_orc SET codpre = 2 WHERE numped = '92000052'"_s);   // a price table with a CODCTR
    QDir(compartilhada.path()).mkpath(u"001/UNIDAD3"_s);
    const QString arquivo = compartilhada.filePath(u"001/92000051.txt"_s);
    const QString arquivoUnidade = compartilhada.filePath(u"001/UNIDAD3/92000052.txt"_s);
    for (const QString &a : {arquivo, arquivoUnidade}) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // the split fails at the server: rolled back, the file stays, the messages come in order
    suite->Exec(u"CREATE FUNCTION recusa_item() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                " RAISE EXCEPTION 'item recusado pelo servidor'; END $$;"
                "CREATE TRIGGER tg_recusa_item BEFORE INSERT ON tt_ior FOR EACH ROW EXECUTE FUNCTION recusa_item()"_s);
    Abre();
    AbrePedido(u"92000051"_s);
    Le(u"7XCAM100-PT-P"_s);
    respostas.Queue(mb::IDNO);
    Le(u"C"_s);
    EXPECT_EQ(respostas.Texts(), (QStringList{u"As quantidades não conferem, deseja encerrar a NF/Pedido mesmo assim?"_s,
                                              u"Erro ao duplicar TT_IOR!\r\nitem recusado pelo servidor"_s,
                                              u"Erro ao criar separações!\r\nitem recusado pelo servidor"_s,
                                              u"Não foi possível completar a Transação. Erro: item recusado pelo servidor"_s}));
    EXPECT_EQ(respostas.Shown().at(1).flags, mb::OK + mb::ICONERROR);
    EXPECT_EQ(respostas.Shown().at(3).flags, mb::OK + mb::ICONWARNING);
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(Entregas(u"92000051"_s), QStringList{u"1:A:7:"_s});
    EXPECT_EQ(separacao::Valor(outra, u"SELECT count(*) FROM tt_ior WHERE numped = '92000051'"_s).toInt(), 1);
    EXPECT_FALSE(suite->Geral().InTransaction());
    // the lines were read again: the next save splits once
    EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 1);
    suite->Exec(u"DROP TRIGGER tg_recusa_item ON tt_ior; DROP FUNCTION recusa_item()"_s);
    respostas.Clear();
    respostas.Queue(mb::IDNO);
    Le(u"C"_s);
    EXPECT_EQ(Entregas(u"92000051"_s), (QStringList{u"1:P:7:"_s, u"2:A::0"_s}));
    EXPECT_FALSE(QFile::exists(arquivo));

    // a complete picking with the right deletes it too; a price table with a CODCTR has its folder
    Abre();
    AbrePedido(u"92000052"_s);
    Le(u"2XCAM100-PT-P"_s);
    Le(u"C"_s);
    EXPECT_FALSE(QFile::exists(arquivoUnidade));
    // a file that is not there is no error
    Abre();
    AbrePedido(u"92000051"_s);
    respostas.Clear();
    respostas.Queue(mb::IDNO);
    Le(u"C"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"As quantidades não conferem, deseja encerrar a NF/Pedido mesmo assim?"_s});
    SetPathMappings({});
}

TEST_F(FechamentoSeparacaoTest, ThePickingReportPrintsEveryLineWithItsTotals)
{
    QTemporaryDir relatorios;   // stands for F:\LOJARA\RB
    SetPathMappings({{u"F:\\LOJARA\\RB"_s, relatorios.path()}});
    Pedido(u"92000061"_s, {{u"CAM100-PT-P"_s, 2, 39.90}, {u"CAL200-AZ-M"_s, 3, 62.00}, {u"BON300"_s, 1, 15.00}});
    QString pdf;
    QStringList modelos;
    SetModalRunner([&](QDialog &d) {
        if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
            modelos << v->ArquivoModelo();
            pdf = relatorios.filePath(u"separacao%1.pdf"_s.arg(modelos.size()));
            report::PrintToDevice(v->Documento(), u"PDFFile"_s, pdf);
        }
        return int(QDialog::Accepted);
    });
    Abre();
    QTest::keyClick(Entrada(), Qt::Key_F10);   // the complete lines leave the grid, not the report
    AbrePedido(u"92000061"_s);
    Le(u"2XCAM100-PT-P"_s);
    Le(u"1XCAL200-AZ-M"_s);
    Le(u"F1XCAL200-AZ-M"_s);
    auto *menu = tela->findChild<TRBPopupMenu *>(u"pmSalvar"_s);
    ASSERT_TRUE(menu);
    menu->AtualizaMenu();
    respostas.Queue(mb::IDNO);
    tela->findChild<QAction *>(u"Padrao1"_s)->trigger();   // "Salva e Imprime", "Padrão"
    EXPECT_TRUE(tela->ImprimeRelatorioLigado());
    EXPECT_TRUE(tela->findChild<QAction *>(u"Padrao1"_s)->isChecked());
    EXPECT_FALSE(tela->findChild<QAction *>(u"Salva1"_s)->isChecked());
    ASSERT_EQ(modelos, QStringList{QString()});   // the built-in layout
    PrintedPdf impresso(KeepPrint(pdf, u"separacao"_s));
    ASSERT_TRUE(impresso.Valid());
    const QString texto = impresso.Text().replace(QChar(0xFB01), u"fi"_s);   // the "fi" ligature read back
    for (const QString &esperado :
         {u"Filial:"_s, u"Número ECF:"_s, u"Série:"_s, u"Número Nota/Pedido:"_s, u"92000061"_s, u"Página:"_s,
          u"Emissão:"_s, u"Referência"_s, u"Descrição"_s, u"Especificação"_s, u"Quantidade"_s, u"Contém"_s,
          u"Em Falta"_s, u"Separado"_s, u"Vlr. Total"_s, u"Saldo"_s, u"CAM100-PT-P"_s, u"CAL200-AZ-M"_s, u"BON300"_s,
          u"CAMISETA BÁSICA"_s, u"Total:"_s,
          // quantities 2 + 3 + 1, picked 2 + 1, missing 1; values picked 79,80 + 62,00 and in all 79,80 + 186,00 + 15,00,
          // in the currency of the settings
          u"6,00"_s, u"3,00"_s, u"1,00"_s, u"R$ 79,80"_s, u"R$ 141,80"_s, u"R$ 280,80"_s})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();

    // a layout of the report folder's "SEPARACAO" chosen in the menu prints with it
    TfrmReportSeparacao modelo(tela->LinhasAtuais());
    modelo.rpSeparacao.FindElement(u"lbTotal"_s)->text = u"Soma:"_s;
    QDir(relatorios.path()).mkpath(u"SEPARACAO"_s);
    report::SaveTemplate(modelo.rpSeparacao, relatorios.filePath(u"SEPARACAO/RESUMO.RTM"_s));
    Q_EMIT menu->aboutToShow();
    QAction *layout = nullptr;
    for (QAction *a : menu->findChildren<QAction *>())
        if (a->text() == u"RESUMO"_s)
            layout = a;
    ASSERT_TRUE(layout);
    respostas.Queue(mb::IDNO);
    layout->trigger();
    ASSERT_EQ(modelos.size(), 2);
    EXPECT_TRUE(modelos.at(1).endsWith(u"SEPARACAO/RESUMO.RTM"_s));
    EXPECT_TRUE(PrintedPdf(pdf).Text().contains(u"Soma:"_s));
    // "Salva" saves only from then on
    respostas.Queue(mb::IDNO);
    tela->findChild<QAction *>(u"Salva1"_s)->trigger();
    EXPECT_FALSE(tela->ImprimeRelatorioLigado());
    EXPECT_EQ(modelos.size(), 2);
    SetPathMappings({});
    QTest::keyClick(Entrada(), Qt::Key_F10);
}

TEST_F(FechamentoSeparacaoTest, SplitsOfAnItemAddUpToItsAmounts)
{
    // 3 units of 100.00: 1 picked, 1 to pick later, 1 missing; each third is 33.33 or 33.34
    Pedido(u"92000081"_s, {{u"CAM100-PT-P"_s, 3, 39.90}});
    suite->Exec(u"UPDATE tt_ior SET vlrcus = 100, vlrpgt = 100 WHERE numped = '92000081'"_s);
    suite->Exec(u"INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, datped)"
                " VALUES ('001', '    9400', 'A', '001', '     0', localtimestamp(0));"
                "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, qtdped, vlruni,"
                " vlrite, basicm, icmite, vlricm, outicm, iseicm)"
                " SELECT '001', '    9400', 1, filmat, codmat, codcor, codtam, 'A', 3, 3, 33.3333, 100, 100, 18, 18, 100, 100"
                " FROM tt_gra WHERE refpro = 'CAM100-PT-P'"_s);
    Abre();
    AbrePedido(u"92000081"_s);
    Le(u"1XCAM100-PT-P"_s);
    Le(u"F1XCAM100-PT-P"_s);
    respostas.Queue(mb::IDNO);
    Le(u"C"_s);
    EXPECT_EQ(Linhas(u"SELECT count(*), sum(qtdite), sum(vlrcus), sum(vlrpgt) FROM tt_ior WHERE numped = '92000081'"_s),
              QStringList{u"3|3.0000|100.00|100.00"_s});
    EXPECT_EQ(Linhas(u"SELECT string_agg(vlrpgt::text, ' ' ORDER BY numite) FROM tt_ior WHERE numped = '92000081'"_s),
              QStringList{u"33.33 33.33 33.34"_s});

    Abre();
    AbreReposicao(u"9400"_s);
    Le(u"1XCAM100-PT-P"_s);
    Le(u"F1XCAM100-PT-P"_s);
    respostas.Queue(mb::IDNO);
    Le(u"C"_s);
    EXPECT_EQ(Linhas(u"SELECT count(*), sum(qtdite), sum(qtdped), sum(vlrite), sum(basicm), sum(vlricm), sum(outicm),"
                     " sum(iseicm) FROM tt_ipe WHERE numped = '    9400'"_s),
              QStringList{u"3|3.0000|3.00|100.00|100.00|18.00|100.00|100.00"_s});
}

TEST_F(FechamentoSeparacaoTest, ACompletePickingLeavesNoOpenDeliveryItemOfAServiceBehind)
{
    // the hem adjustment sold with the jeans: a service, on no picking line
    Pedido(u"92000091"_s, {{u"CAL200-AZ-M"_s, 1, 159.90}, {u"SRV900"_s, 1, 25.00}});
    Abre();
    AbrePedido(u"92000091"_s);
    EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 1);
    EXPECT_EQ(Entregas(u"92000091"_s), (QStringList{u"1:A::"_s, u"2:A::"_s}));   // one delivery item per item
    // a picking still open keeps it open
    respostas.Queue(mb::IDNO);
    Le(u"C"_s);
    EXPECT_EQ(Entregas(u"92000091"_s), (QStringList{u"1:A::"_s, u"2:A::"_s}));
    Le(u"CAL200-AZ-M"_s);
    Le(u"C"_s);
    EXPECT_FALSE(tela->TemDocumento());
    EXPECT_EQ(Entregas(u"92000091"_s), (QStringList{u"1:E:1:"_s, u"2:E::"_s}));
    // nothing of the DAV is left for the distribution to pick
    EXPECT_EQ(separacao::Valor(outra, u"SELECT count(*) FROM tt_ivo WHERE numped = '92000091' AND flgest = 'A'"_s).toInt(), 0);
}

TEST_F(FechamentoSeparacaoTest, ACommandIsRefusedWhileItsButtonIsDisabled)
{
    Pedido(u"92000101"_s, {{u"CAM100-PT-P"_s, 2, 39.90}});
    Abre();
    AbrePedido(u"92000101"_s);
    Le(u"2XCAM100-PT-P"_s);
    Le(u"C"_s);
    ASSERT_EQ(Entregas(u"92000101"_s), QStringList{u"1:E:2:"_s});

    // goods checking offers no cancellation: "A" and "C" never erase the picking
    Abre(1);
    AbrePedido(u"92000101"_s, separacao::kConferente, separacao::kSenhaConferente);
    ASSERT_TRUE(tela->TemDocumento());
    ASSERT_FALSE(W<QAbstractButton>("btCancela")->isEnabled());
    Le(u"A"_s);
    EXPECT_EQ(Mensagem(), u"Opção não disponível nesta tela."_s);
    EXPECT_EQ(Titulo(), u"Mensagem de Alerta"_s);
    EXPECT_EQ(tela->PendenciaAtual(), 0);
    EXPECT_FALSE(W<QAbstractButton>("btCancela")->isChecked());
    Le(u"C"_s);
    EXPECT_EQ(Mensagem(), u"Conferência com diferenças!"_s);
    EXPECT_EQ(Entregas(u"92000101"_s), QStringList{u"1:E:2:"_s});
}

TEST_F(FechamentoSeparacaoTest, ARecountToZeroClosesAsNothingCounted)
{
    suite->Exec(u"INSERT INTO user_permission (filusu, codusu, numper) VALUES ('001', '     8', 431)"_s);
    Pedido(u"92000111"_s, {{u"CAM100-PT-P"_s, 2, 39.90}, {u"CAL200-AZ-M"_s, 1, 62.00}});
    Abre();
    AbrePedido(u"92000111"_s);
    Le(u"2XCAM100-PT-P"_s);
    Le(u"CAL200-AZ-M"_s);
    Le(u"R"_s);
    Le(u"0XCAM100-PT-P"_s);
    respostas.Queue(mb::IDYES);   // closed with the difference, by the picker's 431
    Le(u"C"_s);
    EXPECT_EQ(Entregas(u"92000111"_s), (QStringList{u"1:E::"_s, u"2:E:1:"_s}));
    suite->Exec(u"DELETE FROM user_permission WHERE codusu = '     8' AND numper = 431"_s);
}

TEST_F(FechamentoSeparacaoTest, ARedoNeverDropsTheLoadOrTheVolumeOfItsDeliveryItems)
{
    // picked restock orders and a note, in no volume and on no load when they are opened
    suite->Exec(u"INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, datped) VALUES"
                " ('001', '    9501', 'A', '001', '     0', localtimestamp(0)),"
                " ('001', '    9502', 'A', '001', '     0', localtimestamp(0));"
                "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, vlruni)"
                " SELECT '001', n, 1, filmat, codmat, codcor, codtam, 'A', 2, 10 FROM tt_gra,"
                " (VALUES ('    9501'), ('    9502')) v(n) WHERE refpro = 'CAM100-PT-P';"
                "INSERT INTO tt_ivo (filvol, filipe, numipe, iteipe, contem, flgest, filusu, codusu) VALUES"
                " ('001', '001', '    9501', 1, 2, 'E', '001', '     1'), ('001', '001', '    9502', 1, 2, 'E', '001', '     1');"
                "INSERT INTO tt_rom (codfil, sequen) VALUES ('001', '        56');"
                "INSERT INTO tt_vol (filvol, sequen) VALUES ('001', '        78')"_s);
    struct Caso {
        const char *descricao;
        QString numero;
        QString vincula;   // what the other station does while the redo waits
        QString mensagem, detalhe;
    };
    const Caso casos[] = {
        {"put on a load", u"9501"_s, u"UPDATE tt_ivo SET filrom = '001', seqrom = '        56' WHERE numipe = '    9501'"_s,
         u"Este Pedido de Reposição já está na carga 001/56!"_s, u"A separação não pode ser refeita."_s},
        {"packed", u"9502"_s, u"UPDATE tt_ivo SET seqvol = '        78' WHERE numipe = '    9502'"_s,
         u"Este Pedido de Reposição já foi encaixotado!"_s, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        const QString linha = u"SELECT sequen || '|' || COALESCE(filrom || seqrom, '-') || '|' || COALESCE(seqvol, '-')"
                              " FROM tt_ivo WHERE numipe = '%1'"_s.arg(c.numero.rightJustified(8, u' '));
        Abre();
        AbreReposicao(c.numero);
        ASSERT_EQ(tela->PendenciaAtual(), 1);
        outra.ExecuteDirect(c.vincula);
        const QString antes = separacao::Valor(outra, linha).toString();
        QTest::keyClick(Entrada(), Qt::Key_F12);   // the redo confirmed
        EXPECT_EQ(separacao::Valor(outra, linha).toString(), antes);   // the same delivery item, with its link
        EXPECT_EQ(Mensagem(), c.mensagem);
        EXPECT_EQ(Detalhe(), c.detalhe);
        EXPECT_EQ(Titulo(), u"Mensagem de Alerta"_s);
        EXPECT_FALSE(tela->TemDocumento());
        EXPECT_FALSE(suite->Geral().InTransaction());
        // opened again, it is refused at once
        AbreReposicao(c.numero);
        EXPECT_FALSE(tela->TemDocumento());
        EXPECT_EQ(Mensagem(), c.mensagem);
        EXPECT_EQ(separacao::Valor(outra, linha).toString(), antes);
    }
}

TEST_F(FechamentoSeparacaoTest, ASaveAfterAnotherStationSavedThePickingWritesNothingAndReadsTheLinesAgain)
{
    Pedido(u"92900001"_s, {{u"CAM100-PT-P"_s, 2, 39.90}});
    Abre();
    AbrePedido(u"92900001"_s);
    Le(u"CAM100-PT-P"_s);
    // meanwhile another station, on the same lines, closed the picking in part: the item keeps
    // the shirt picked, a new item of the other one with its delivery item open
    suite->Exec(u"INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite,"
                " vlrite, vlrcus, vlrpgt, flgest) SELECT codfil, tipped, numped, 2, 2, filmat, codmat, codcor, codtam, 1,"
                " vlrite, 20, 39.90, 'A' FROM tt_ior WHERE numped = '92900001' AND numite = 1;"
                "UPDATE tt_ior SET qtdite = 1, vlrcus = 20, vlrpgt = 39.90 WHERE numped = '92900001' AND numite = 1;"
                "INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, filusu, codusu, flgest, signat)"
                " SELECT filvol, filped, tipped, numped, 2, filusu, codusu, 'A', 0 FROM tt_ivo"
                " WHERE numped = '92900001' AND numite = 1;"
                "UPDATE tt_ivo SET flgest = 'P' WHERE numped = '92900001' AND numite = 1"_s);
    const QStringList itens{u"1|1.0000"_s, u"2|1.0000"_s};
    const QString sqlItens = u"SELECT numite, qtdite FROM tt_ior WHERE numped = '92900001' ORDER BY numite"_s;

    // this station, still on the lines it loaded, closes in part: nothing written (the item was
    // split a second time before), the lines read again
    respostas.Queue(mb::IDNO);
    Le(u"C"_s);
    EXPECT_EQ(Linhas(sqlItens), itens);
    EXPECT_EQ(Entregas(u"92900001"_s), (QStringList{u"1:P:1:"_s, u"2:A::"_s}));
    EXPECT_TRUE(tela->TemDocumento());
    EXPECT_EQ(Mensagem(), u"A NF/Pedido foi salva em outra estação depois de carregada!"_s);
    EXPECT_EQ(Detalhe(), u"Nada foi gravado. As linhas foram lidas novamente."_s);
    EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 2);

    // saved again on what is stored: the open shirt stays open, nothing split
    respostas.Queue(mb::IDNO);
    Le(u"C"_s);
    EXPECT_EQ(Linhas(sqlItens), itens);
    EXPECT_EQ(Entregas(u"92900001"_s), (QStringList{u"1:P:1:"_s, u"2:A::"_s}));
    EXPECT_EQ(Mensagem(), u"As quantidades não conferem"_s);
}

TEST_F(FechamentoSeparacaoTest, ACancellationNeverDeletesDeliveryItemsOnALoadOrInAVolume)
{
    // DAV 92000141 as the demo's DAV 127: its shirt picked on load 001/57, its jeans open; note
    // 9801 picked in part, on that load; restock order 9802 open, on no load and in no volume
    suite->Exec(u"INSERT INTO tt_rom (codfil, sequen) VALUES ('001', '        57');"
                "INSERT INTO tt_vol (filvol, sequen) VALUES ('001', '        80');"
                "INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli)"
                " VALUES ('001', '      9801', '001', '1 ', '  9801', localtimestamp(0), 'A', '001', '   201');"
                "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov)"
                " SELECT '001', '      9801', 1, filmat, codmat, codcor, codtam, 2, 39.90 FROM tt_gra WHERE refpro = 'CAM100-PT-P';"
                "INSERT INTO tt_ivo (filvol, filive, seqive, numive, contem, flgest, filrom, seqrom, filusu, codusu)"
                " VALUES ('001', '001', '      9801', 1, 1, 'P', '001', '        57', '001', '    12');"
                "INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, datped)"
                " VALUES ('001', '    9802', 'A', '001', '     0', localtimestamp(0));"
                "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, vlruni)"
                " SELECT '001', '    9802', 1, filmat, codmat, codcor, codtam, 'A', 2, 10 FROM tt_gra WHERE refpro = 'CAM100-PT-P';"
                "INSERT INTO tt_ivo (filvol, filipe, numipe, iteipe, flgest, filusu, codusu)"
                " VALUES ('001', '001', '    9802', 1, 'A', '001', '     1')"_s);
    Pedido(u"92000141"_s, {{u"CAM100-PT-P"_s, 1, 49.90}, {u"CAL200-AZ-M"_s, 2, 159.90}});
    suite->Exec(u"INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, contem, flgest, filrom, seqrom, filusu, codusu)"
                " VALUES ('001', '001', 'O', '92000141', 1, 1, 'P', '001', '        57', '001', '    12'),"
                "        ('001', '001', 'O', '92000141', 2, NULL, 'A', NULL, NULL, '001', '    12')"_s);
    const QString linhas = u"SELECT string_agg(sequen || ':' || flgest || ':' || COALESCE(contem::text, '') || ':'"
                           " || COALESCE(trim(seqrom), '') || ':' || COALESCE(trim(seqvol), ''), ',' ORDER BY sequen)"
                           " FROM tt_ivo WHERE numped = '92000141' OR seqive = '      9801' OR numipe = '    9802'"_s;
    struct Caso {
        const char *descricao;
        Qt::Key tipo;
        QString chave;
        QString vincula;   // what the other station does once the cancellation is asked for
        QString mensagem;
    };
    const Caso casos[] = {
        {"a DAV with an item on a load", Qt::Key_F8, u"001O92000141"_s, QString(), u"Este Pedido já está na carga 001/57!"_s},
        {"a note with an item on a load", Qt::Key_F7, u"0011 0019801"_s, QString(), u"Esta NF já está na carga 001/57!"_s},
        {"a restock order packed meanwhile", Qt::Key_F9, u"0019802"_s,
         u"UPDATE tt_ivo SET seqvol = '        80' WHERE numipe = '    9802'"_s,
         u"Este Pedido de Reposição já foi encaixotado!"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        Abre();
        QTest::keyClick(Entrada(), c.tipo);
        Le(c.chave);
        Le(u"U"_s + separacao::kSeparador);
        Senha(separacao::kSenhaSeparador);
        ASSERT_TRUE(tela->TemDocumento()) << Mensagem().toStdString();
        ASSERT_TRUE(W<QAbstractButton>("btCancela")->isEnabled());
        if (!c.vincula.isEmpty()) {
            // asked for before the link is made, confirmed after it
            Le(u"A"_s);
            EXPECT_EQ(Mensagem(), u"Confirma cancelar esta separação?"_s);
            outra.ExecuteDirect(c.vincula);
        }
        const QString antes = separacao::Valor(outra, linhas).toString();
        Le(c.vincula.isEmpty() ? u"A"_s : u"C"_s);
        EXPECT_EQ(Mensagem(), c.mensagem);
        EXPECT_EQ(Detalhe(), u"A separação não pode ser cancelada."_s);
        EXPECT_EQ(Titulo(), u"Mensagem de Alerta"_s);
        EXPECT_EQ(separacao::Valor(outra, linhas).toString(), antes);
        EXPECT_TRUE(tela->TemDocumento());   // still loaded, nothing pending
        EXPECT_EQ(tela->PendenciaAtual(), 0);
        EXPECT_FALSE(W<QAbstractButton>("btCancela")->isChecked());
        EXPECT_FALSE(suite->Geral().InTransaction());
        EXPECT_TRUE(respostas.Shown().isEmpty());
    }
    // every delivery item is still there, with its load and volume
    EXPECT_EQ(Linhas(u"SELECT count(*), count(seqrom), count(seqvol) FROM tt_ivo"
                     " WHERE numped = '92000141' OR seqive = '      9801' OR numipe = '    9802'"_s),
              QStringList{u"4|2|1"_s});
}
