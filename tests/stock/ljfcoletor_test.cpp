// Collector files into the inventory's last counts: the reading of both layouts (a table of
// lines, header and footer, normalised codes, implied decimals, CR LF and LF, Latin-1), a
// malformed line named by number with nothing staged, a file without its footer or changed
// while read refused; from the inventory screen, the demo's two files summed per item, the
// review cancelled, a count another station saved meanwhile never replaced, two stations
// importing at once, the items shown again as an import shows them, and the review window
// created at start-up.
#include "support/paths.h"
#include "support/recursos.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdinven.h"
#include "stock/ljfcoletor.h"
#include "stock/ljfinven.h"
#include "stock/ljucoletor.h"
#include "stock/stock_forms.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"
#include "support/testdb.h"
#include "support/linhas_sql.h"
#include "importacao_dialogos.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <atomic>
#include <QByteArray>
#include <QDialog>
#include <QFileDevice>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <future>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;

LayoutColetor Fixo()
{
    LayoutColetor l;
    l.iniref = 1;
    l.fimref = 6;
    l.iniqtd = 7;
    l.fimqtd = 12;
    l.qtddec = 2;
    return l;
}
LayoutColetor Delimitado()
{
    LayoutColetor l;
    l.delimi = 59;
    l.colref = 2;
    l.colqtd = 3;
    l.sepdec = u","_s;
    return l;
}
QString Texto(const LeiturasColetor &ls)
{
    QStringList r;
    for (const LeituraColetor &l : ls)
        r << l.codigo + u"="_s + l.quantidade;
    return r.join(u' ');
}

} // namespace

TEST(LeituraColetorTest, BothLayoutsReadTheirFieldsLinesAndQuantitiesAsTheLayoutSays)
{
    struct Caso {
        const char *nome;
        LayoutColetor layout;
        QByteArray arquivo;
        QString esperado;
    };
    LayoutColetor fixoCabRod = Fixo(), fixoRod = Fixo(), fixoCab = Fixo();
    fixoCabRod.header = fixoCabRod.footer = true;
    fixoRod.footer = true;
    fixoCab.header = true;
    LayoutColetor delCabRod = Delimitado(), delRod = Delimitado(), delCab = Delimitado();
    delCabRod.header = delCabRod.footer = true;
    delRod.footer = true;
    delCab.header = true;
    LayoutColetor normaliza = Fixo();
    normaliza.fimref = 8;
    normaliza.iniqtd = 9;
    normaliza.fimqtd = 11;
    normaliza.qtddec = 0;
    normaliza.zeresq = true;
    LayoutColetor milesimos = Fixo();
    milesimos.qtddec = 3;
    const QByteArray cinco = "AAA001000100\r\nBBB002000200\r\nCCC003000300\r\nDDD004000400\r\nEEE005000500\r\n";
    const QByteArray cincoDel = "1;A1;1\n2;B2;2\n3;C3;3\n4;D4;4\n5;E5;5\n";
    const QList<Caso> casos = {
        {"fixed, implied decimals", Fixo(), "ABC123000150\r\n", u"ABC123=1.50"_s},
        {"fixed, a line shorter than the ranges", Fixo(), "ABC12\r\n", u""_s},
        {"fixed, three implied decimals", milesimos, "ABC123001500\n", u"ABC123=1.500"_s},
        {"delimited, decimal comma", Delimitado(), "1;ABC123;4,5\r\n1;;4\r\n", u"ABC123=4.5 =4"_s},
        {"fixed, header and footer", fixoCabRod, cinco, u"BBB002=2.00 CCC003=3.00 DDD004=4.00"_s},
        {"fixed, footer", fixoRod, cinco, u"AAA001=1.00 BBB002=2.00 CCC003=3.00 DDD004=4.00"_s},
        {"fixed, header", fixoCab, cinco, u"BBB002=2.00 CCC003=3.00 DDD004=4.00 EEE005=5.00"_s},
        {"delimited, header and footer", delCabRod, cincoDel, u"B2=2 C3=3 D4=4"_s},
        {"delimited, footer", delRod, cincoDel, u"A1=1 B2=2 C3=3 D4=4"_s},
        {"delimited, header", delCab, cincoDel, u"B2=2 C3=3 D4=4 E5=5"_s},
        {"LF alike", Fixo(), "ABC123000150\nXYZ789000200\n", u"ABC123=1.50 XYZ789=2.00"_s},
        // no other line to tell the line end by
        {"a single line without a line end", Fixo(), "ABC123000150", u"ABC123=1.50"_s},
        {"normalised: five zeros off once", normaliza, "00000123007\r\n0000123 008\r\n",
         u"123=007 0000123=008"_s},
        // one byte per character: an accented letter moves no position
        {"Latin-1", Fixo(), "\xC1\xC7O123000300\r\n", u"ÁÇO123=3.00"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (QByteArray(c.nome).contains("shorter")) {
            // the quantity's range is beyond the line: an empty quantity stops the import
            EXPECT_THROW(InterpretaColetor(c.arquivo, c.layout), EArquivoColetor);
            continue;
        }
        EXPECT_EQ(Texto(InterpretaColetor(c.arquivo, c.layout)), c.esperado);
    }
}

TEST(LeituraColetorTest, AMalformedLineIsNamedByNumberAndACutOrFooterlessFileIsRefused)
{
    const QString formato = u"Formato incompatível com o tipo de coletor\r\nou dados do arquivo lido estão incorretos\r\n"_s;
    const struct {
        LayoutColetor layout;
        QByteArray arquivo;
        QString linha;
    } casos[] = {
        {Fixo(), "ABC123000150\r\nABC123      \r\n", u"Linha 2: ABC123      "_s},
        {Fixo(), "ABC123000150\r\nABC1230001X0\r\n", u"Linha 2: ABC1230001X0"_s},
        {Delimitado(), "1;A;1\n2;B;1\n3;C;-1\n", u"Linha 3: 3;C;-1"_s},
        {Delimitado(), "1;A;um\n", u"Linha 1: 1;A;um"_s},
    };
    for (const auto &c : casos) {
        try {
            InterpretaColetor(c.arquivo, c.layout);
            ADD_FAILURE() << c.linha.toStdString();
        } catch (const EArquivoColetor &e) {
            EXPECT_EQ(e.Message(), formato + c.linha);
        }
    }
    LayoutColetor rodape = Delimitado();
    rodape.footer = true;
    EXPECT_EQ(Texto(InterpretaColetor("1;A;1\n2;B;2\nFIM\n", rodape)), u"A=1 B=2"_s);
    // cut while being written: the last line has no end yet, with a footer or without one
    EXPECT_THROW(InterpretaColetor("1;A;1\n2;B;2\nFI", rodape), EArquivoColetor);
    EXPECT_THROW(InterpretaColetor("", rodape), EArquivoColetor);
    EXPECT_THROW(InterpretaColetor("ABC123000150\r\nXYZ7890012", Fixo()), EArquivoColetor);
    EXPECT_THROW(InterpretaColetor("1;A;1\n2;B;2\r", Delimitado()), EArquivoColetor);
}

// A file is read only when it did not change while it was read: its size and time are taken
// before it is opened, so a writer that appends, or rewrites it in place, meanwhile is caught.
TEST(LeituraColetorTest, AFileChangedWhileItIsReadIsRefusedAsStillBeingWritten)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(u"coletor.txt"_s);
    const QByteArray inicio = "1;A;1\n2;B;2\n";
    const QString gravando = u"Formato incompatível com o tipo de coletor\r\nou dados do arquivo lido estão incorretos\r\n"
                             "O arquivo ainda está sendo gravado. Aguarde o fim da gravação e importe novamente."_s;
    const auto escreve = [&](QIODevice::OpenMode modo, const QByteArray &bytes) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(modo));
        f.write(bytes);
    };
    const auto adiantaHora = [&] {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(5),
                                  QFileDevice::FileModificationTime));
    };
    const struct {
        const char *nome;
        std::function<void()> escritor;   // what the other program does while the file is read
        QString esperado;                 // the readings, or the refusal
    } casos[] = {
        {"left alone", [] {}, u"A=1 B=2"_s},
        {"a further line appended", [&] { escreve(QIODevice::Append, "3;C;3\n"); }, gravando},
        // as long as before, only its time tells
        {"rewritten in place", [&] { escreve(QIODevice::ReadWrite, "1;A;9\n2;B;9\n"); adiantaHora(); }, gravando},
        {"touched", adiantaHora, gravando},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        escreve(QIODevice::WriteOnly | QIODevice::Truncate, inicio);
        QString lido;
        try {
            lido = Texto(LeArquivoColetor(caminho, Delimitado(), c.escritor));
        } catch (const EArquivoColetor &e) {
            lido = e.Message();
        }
        EXPECT_EQ(lido, c.esperado);
    }
}

// A file larger than any collector writes is refused before it is read, the message giving its
// size and the limit; a collector's file of thousands of readings is read as before.
TEST(LeituraColetorTest, AFilePastTheLimitIsRefusedUnread)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(u"coletor.txt"_s);
    const struct {
        const char *nome;
        qint64 tamanho;
        QString esperado;
    } casos[] = {
        {"a byte past the limit", kLimiteArquivoColetor + 1,
         u"O arquivo tem 16,0 MB e passa do limite de 16 MB de um arquivo de coletor. Nada foi importado."_s},
        {"64 MB", qint64(64) * 1024 * 1024,
         u"O arquivo tem 64,0 MB e passa do limite de 16 MB de um arquivo de coletor. Nada foi importado."_s},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("1;A;1\n");
            ASSERT_TRUE(f.resize(c.tamanho));   // sparse: nothing written on the disk
        }
        bool lido = false;
        try {
            LeArquivoColetor(caminho, Delimitado(), [&] { lido = true; });
            ADD_FAILURE() << "accepted";
        } catch (const EArquivoColetor &e) {
            EXPECT_EQ(e.Message(), c.esperado);
        }
        EXPECT_FALSE(lido);
    }
    QByteArray leituras;
    for (int i = 0; i < 5000; ++i)
        leituras += "7890000000017;A;1\n";
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(leituras);
    }
    EXPECT_EQ(LeArquivoColetor(caminho, Delimitado()).size(), 5000);
}

// A file just under the limit, of the lines a collector writes (a barcode and a quantity), is
// read a line at a time: the most memory the reading takes stays within twice the file's size
// (the readings packed), and every reading is there. A device, a pipe or a folder is refused
// unread.
TEST(LeituraColetorTest, AFileJustUnderTheLimitIsReadALineAtATimeWithinTwiceItsSize)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(u"coletor.txt"_s);
    const QByteArray linha = "1;7890000000017;1\n";
    const qint64 blocos = (kLimiteArquivoColetor - 1024) / (linha.size() * 1000);
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bloco = linha.repeated(1000);
        for (qint64 i = 0; i < blocos; ++i)
            f.write(bloco);
        f.write("2;ULTIMO;7,5\n");
    }
    const qint64 tamanho = QFileInfo(caminho).size();
    ASSERT_GT(tamanho, kLimiteArquivoColetor - 20 * 1024);
    ASSERT_TRUE(ReiniciaPicoMemoria());
    const qint64 antes = StatusKb("VmHWM");
    const LeiturasColetor leituras = LeArquivoColetor(caminho, Delimitado());
    const qint64 pico = (StatusKb("VmHWM") - antes) * 1024;
    EXPECT_LT(pico, 2 * tamanho) << pico / 1024 / 1024 << " MB";
    EXPECT_EQ(leituras.size(), blocos * 1000 + 1);
    EXPECT_EQ((*leituras.begin()).codigo, u"7890000000017"_s);

    const QString recusa = u"\"%1\" não é um arquivo comum (é uma pasta, um dispositivo ou um canal) e não pode ser "
                           u"lido como arquivo de coletor. Nada foi importado."_s;
    // (under a memory limit: read without end, the device fills it at once)
    LimiteMemoria limite(256 * 1024 * 1024);
    ASSERT_TRUE(limite.Ativo());
    for (const QString &outro : {u"/dev/zero"_s, pasta.path()}) {
        SCOPED_TRACE(outro.toStdString());
        try {
            LeArquivoColetor(outro, Delimitado());
            ADD_FAILURE() << "accepted";
        } catch (const EArquivoColetor &e) {
            EXPECT_EQ(e.Message(), recusa.arg(outro));
        }
    }
}

class ImportacaoColetorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"importacao_coletor"_s);
        for (const char *arquivo :
             {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql", "db/demo/211_estoque_inventarios.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        suite->Exec(u"INSERT INTO td_med (codtab, unimed) VALUES ('UN', 'UNIDADE'), ('KT', 'KIT') ON CONFLICT DO NOTHING;"
                    // the demo's open inventory as it was, for every case
                    "CREATE TABLE iin_demo AS SELECT * FROM tt_iin WHERE codfil = '001' AND sequen = '         1'"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        FilialTrabalho = u"001"_s;
        UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     3"_s;
        suite->Exec(u"DELETE FROM tt_iin WHERE codfil = '001' AND sequen = '         1';"
                    "INSERT INTO tt_iin SELECT * FROM iin_demo"_s);
        outra.Open(testdb::params(suite->Name()));
        dm = std::make_unique<TdmInventario>(nullptr, &suite->Geral());
        frm = std::make_unique<TfrmInventario>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->resize(1200, 600);
        frm->show();
        SetModalRunner([this](QDialog &d) {
            dialogos << d.windowTitle();
            return RespondeImportacao(d, coletor, arquivo, [this](TfrmColetor &r) {
                janelas << &r;
                Query &q = *r.qrColetor;
                for (q.First(); !q.Eof(); q.Next())
                    revisao << q.FieldByName(u"REFPRO"_s).AsString() + u" "_s + q.FieldByName(u"ACHOU"_s).AsString();
                r.show();
                SalvaTela(&r, u"dados_coletor"_s);
                QTest::keyClick(r.gdColetor, confirma ? Qt::Key_F12 : Qt::Key_Escape);
                return r.result();
            });
        });
        auto *cb = frm->findChild<QComboBox *>(u"cbFilial"_s);
        cb->setCurrentIndex(cb->findData(u"001"_s));
        auto *e = frm->findChild<QLineEdit *>(u"edNumero"_s);
        e->setFocus();
        QTest::keyClicks(e, u"1"_s);
        Q_EMIT e->editingFinished();
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        frm.reset();
        dm.reset();
        outra.Close();
    }
    QStringList Le(const QString &sql) { return LinhasSql(outra, sql); }
    QStringList Contagens()
    {
        return Le(u"SELECT numite || ':' || COALESCE(conult::float8::text, '-') FROM tt_iin"
                  " WHERE codfil = '001' AND sequen = '         1' ORDER BY numite"_s);
    }
    void Importa() { frm->findChild<QPushButton *>(u"btImporta"_s)->click(); }
    void Arquivo(const QString &demo)
    {
        arquivo = pasta.filePath(demo);
        QFile::remove(arquivo);
        QFile::copy(testpaths::SourceDir() + QStringLiteral("/db/demo/") + demo, arquivo);
    }

    Connection outra{u"OutraEstacaoColetor"_s};
    ScriptedAnswerer respostas;
    std::unique_ptr<TdmInventario> dm;
    std::unique_ptr<TfrmInventario> frm;
    QTemporaryDir pasta;
    QString arquivo, coletor;
    bool confirma = true;
    QStringList dialogos, revisao;
    QList<TfrmColetor *> janelas;
};

TEST_F(ImportacaoColetorTest, TheReadingsOfEachDemoFileAreSummedPerItemIntoTheLastCount)
{
    ASSERT_TRUE(frm->EmEdicao());
    coletor = u"COLETOR PADRÃO"_s;
    Arquivo(u"210_coletor_posicoes.txt"_s);
    Importa();
    EXPECT_EQ(dialogos, (QStringList{u"Primeiro escolha um tipo de coletor"_s,
                                     u"Escolha o arquivo com os dados obtidos pelo coletor"_s, u"Dados do Coletor"_s}));
    // unknown codes first; the cap is known but no item of this inventory
    ASSERT_EQ(revisao.size(), 7);
    EXPECT_EQ(revisao.mid(0, 2), (QStringList{u"2000000000015 F"_s, u"9990000000000 F"_s}));
    EXPECT_TRUE(revisao.contains(u"BON300 T"_s));
    // 18 and 14 by barcode, 10 + 11 by reference; the white T-shirts no line names
    EXPECT_EQ(Contagens(), (QStringList{u"1:18"_s, u"2:14"_s, u"3:21"_s, u"4:-"_s, u"5:-"_s, u"6:-"_s}));
    EXPECT_EQ(Le(u"SELECT count(*) FROM tw_iin"_s), QStringList{u"0"_s});
    EXPECT_EQ(respostas.Texts().size(), 1);   // the question only
    // the screen shows what was stored
    Query &q = *dm->quDin_ItensInventario;
    q.First();
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_FALSE(q.UpdatesPending());

    coletor = u"COLETOR CSV"_s;
    Arquivo(u"210_coletor_delimitado.txt"_s);
    dialogos.clear();
    revisao.clear();
    Importa();
    EXPECT_EQ(revisao.value(0), u"XYZ-999 F"_s);
    EXPECT_EQ(Contagens(), (QStringList{u"1:-"_s, u"2:-"_s, u"3:-"_s, u"4:20"_s, u"5:19"_s, u"6:19"_s}));
}

TEST_F(ImportacaoColetorTest, ACancelledReviewAMalformedLineOrACountSavedElsewhereChangeNothing)
{
    const QStringList antes = Contagens();
    coletor = u"COLETOR CSV"_s;
    Arquivo(u"210_coletor_delimitado.txt"_s);
    confirma = false;
    Importa();
    EXPECT_EQ(revisao.size(), 5);
    EXPECT_EQ(Contagens(), antes);
    EXPECT_EQ(Le(u"SELECT count(*) FROM tw_iin"_s), QStringList{u"0"_s});

    // a negative quantity on line 3: the message names it, nothing staged
    confirma = true;
    revisao.clear();
    arquivo = pasta.filePath(u"ruim.txt"_s);
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("REFERENCIA;QUANTIDADE\r\nCAM100-BR-P;20\r\nCAM100-BR-M;-2\r\n");
    }
    respostas.Clear();
    Importa();
    EXPECT_TRUE(revisao.isEmpty());
    ASSERT_EQ(respostas.Texts().size(), 2);
    EXPECT_TRUE(respostas.Texts().at(1).endsWith(u"Linha 3: CAM100-BR-M;-2"_s)) << respostas.Texts().at(1).toStdString();
    EXPECT_EQ(Contagens(), antes);

    // another station saves the count of item 4 after this screen loaded: refused, unchanged
    suite->Exec(u"UPDATE tt_iin SET conult = 7 WHERE codfil = '001' AND sequen = '         1' AND numite = 4"_s);
    Arquivo(u"210_coletor_delimitado.txt"_s);
    respostas.Clear();
    Importa();
    EXPECT_EQ(revisao.size(), 5);
    ASSERT_EQ(respostas.Texts().size(), 2);
    EXPECT_EQ(respostas.Texts().at(1), TdmInventario::kOutraEstacao.arg(u"4"_s));
    QStringList esperado = antes;
    esperado[3] = u"4:7"_s;
    EXPECT_EQ(Contagens(), esperado);
    EXPECT_EQ(Le(u"SELECT count(*) FROM tw_iin"_s), QStringList{u"0"_s});

    // a cancelled inventory is refused before anything is asked
    frm->btCancelaClick();
    dialogos.clear();
    respostas.Clear();
    Importa();
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é permitido importar inventário cancelado."_s});
}

// After an import the items come back through the import's own query: the difference from the
// last count or else the first one, without the base reference, classes, department and brand,
// and "Localização" ordered by the grade item's own location.
TEST_F(ImportacaoColetorTest, AfterAnImportTheItemsShowTheImportsOwnDifferenceColumnsAndOrder)
{
    // the grade items' own locations run opposite to those of their balance rows
    suite->Exec(u"CREATE TABLE gra_loc AS SELECT * FROM tt_gra WHERE filmat = '001' AND codmat = '    1';"
                "CREATE TABLE sal_loc AS SELECT * FROM tt_sal WHERE codfil = '001' AND filmat = '001' AND codmat = '    1';"
                "UPDATE tt_gra gra SET locali = 'G' || (7 - iin.numite) FROM tt_iin iin"
                " WHERE iin.codfil = '001' AND iin.sequen = '         1' AND gra.filmat = iin.filmat"
                "   AND gra.codmat = iin.codmat AND gra.codcor = iin.codcor AND gra.codtam = iin.codtam;"
                "UPDATE tt_sal sal SET local1 = 'S' || iin.numite FROM tt_iin iin"
                " WHERE iin.codfil = '001' AND iin.sequen = '         1' AND sal.codfil = '001' AND sal.codmul = 0"
                "   AND sal.filmat = iin.filmat AND sal.codmat = iin.codmat AND sal.codcor = iin.codcor"
                "   AND sal.codtam = iin.codtam;"
                // item 2 counted 3 short first and 2 over later; item 3 only in a second count
                "UPDATE tt_iin SET conpri = qtdest - 3, conseg = qtdest + 2"
                " WHERE codfil = '001' AND sequen = '         1' AND numite = 2;"
                "UPDATE tt_iin SET conseg = qtdest + 5 WHERE codfil = '001' AND sequen = '         1' AND numite = 3"_s);
    struct Restaura {
        ~Restaura()
        {
            suite->Exec(u"UPDATE tt_gra gra SET locali = l.locali FROM gra_loc l WHERE gra.filmat = l.filmat"
                        " AND gra.codmat = l.codmat AND gra.codcor = l.codcor AND gra.codtam = l.codtam;"
                        "UPDATE tt_sal sal SET local1 = l.local1 FROM sal_loc l WHERE sal.codfil = l.codfil"
                        " AND sal.filmat = l.filmat AND sal.codmat = l.codmat AND sal.codcor = l.codcor"
                        " AND sal.codtam = l.codtam AND sal.codmul = l.codmul;"
                        "DROP TABLE gra_loc; DROP TABLE sal_loc"_s);
        }
    } restaura;
    // "Ordenar por: Localização", chosen before the import
    auto *ordem = frm->findChild<QComboBox *>(u"cbOrdem"_s);
    ordem->setFocus();
    QTest::keyClick(ordem, Qt::Key_Down);
    QTest::keyClick(ordem, Qt::Key_Down);
    ASSERT_EQ(ordem->currentText(), u"Localização"_s);

    coletor = u"COLETOR CSV"_s;
    Arquivo(u"210_coletor_delimitado.txt"_s);
    Importa();
    ASSERT_EQ(Contagens(), (QStringList{u"1:-"_s, u"2:-"_s, u"3:-"_s, u"4:20"_s, u"5:19"_s, u"6:19"_s}));

    Query &q = *dm->quDin_ItensInventario;
    const QStringList estoque = Le(u"SELECT numite || ':' || qtdest::float8 FROM tt_iin"
                                   " WHERE codfil = '001' AND sequen = '         1' ORDER BY numite"_s);
    ASSERT_EQ(estoque.size(), 6);
    const auto qtdest = [&](int numite) { return estoque.at(numite - 1).section(u':', 1).toDouble(); };
    QStringList ordemVista, diferencas;
    auto *grade = frm->findChild<DBGrid *>(u"gdItens"_s);
    for (int r = 0; r < grade->model()->rowCount(); ++r)
        ordemVista << grade->model()->index(r, 0).data().toString().trimmed();
    for (q.First(); !q.Eof(); q.Next())
        diferencas << q.FieldByName(u"NUMITE"_s).AsString() + u":"_s + QString::number(q.FieldByName(u"DIFERE"_s).AsFloat());
    SalvaTela(frm.get(), u"inventario_importado"_s);
    // by the grade items' own locations, not those of the balance rows shown
    EXPECT_EQ(ordemVista, (QStringList{u"6"_s, u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
    EXPECT_EQ(diferencas, (QStringList{
                              u"6:"_s + QString::number(19 - qtdest(6)),
                              u"5:"_s + QString::number(19 - qtdest(5)),
                              u"4:"_s + QString::number(20 - qtdest(4)),
                              u"3:"_s + QString::number(-qtdest(3)),   // the second count does not decide
                              u"2:-3"_s,                               // the first count does
                              u"1:0"_s,
                          }));
    const QStringList ausentes{u"REFBAS"_s, u"CLASS1"_s, u"CLASS2"_s, u"CLASS3"_s, u"CLASS4"_s, u"DESDEP"_s, u"DESMAR"_s};
    for (const QString &c : ausentes) {
        EXPECT_EQ(q.FindField(c), nullptr) << c.toStdString();
        EXPECT_TRUE(grade->isColumnHidden(grade->ColumnIndex(c))) << c.toStdString();
    }
    EXPECT_TRUE(q.FieldByName(u"LOCALI"_s).AsString().startsWith(u"S"_s));
    // still the screen's editing rule and formats: the last count typed, the rest read-only
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_FALSE(q.FieldByName(u"CONULT"_s).ReadOnly());
    EXPECT_TRUE(q.FieldByName(u"DESMAT"_s).ReadOnly());
    EXPECT_TRUE(q.FieldByName(u"QTDEST"_s).ReadOnly());

    // "Filtra" loads the screen's own query again: its columns come back
    frm->findChild<QPushButton *>(u"btFiltra"_s)->click();
    frm->findChild<QPushButton *>(u"btFiltra"_s)->click();
    for (const QString &c : ausentes) {
        EXPECT_NE(q.FindField(c), nullptr) << c.toStdString();
        EXPECT_FALSE(grade->isColumnHidden(grade->ColumnIndex(c))) << c.toStdString();
    }
}

// The review window is the one created at start-up (registered in the form factory), and each
// import reviews its readings in it.
TEST_F(ImportacaoColetorTest, TheReviewWindowIsCreatedAtStartUpAndEachImportUsesIt)
{
    RegisterStockForms();
    ASSERT_TRUE(ObjetoRegistrado(u"frmColetor"_s));
    std::unique_ptr<QObject> inicio(CriaObjeto(u"frmColetor"_s));
    auto *janela = qobject_cast<TfrmColetor *>(inicio.get());
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->objectName(), u"frmColetor"_s);
    EXPECT_EQ(janela->windowTitle(), u"Dados do Coletor"_s);
    EXPECT_EQ(frmColetor, janela);

    coletor = u"COLETOR CSV"_s;
    Arquivo(u"210_coletor_delimitado.txt"_s);
    Importa();
    coletor = u"COLETOR PADRÃO"_s;
    Arquivo(u"210_coletor_posicoes.txt"_s);
    Importa();
    EXPECT_EQ(janelas, (QList<TfrmColetor *>{janela, janela}));
    EXPECT_EQ(Contagens(), (QStringList{u"1:18"_s, u"2:14"_s, u"3:21"_s, u"4:-"_s, u"5:-"_s, u"6:-"_s}));
    inicio.reset();
    EXPECT_EQ(frmColetor, nullptr);
}

// Readings are staged a part at a time: every one of a file longer than a part is staged once,
// codes and quantities as read, on either side of each part's end.
TEST_F(ImportacaoColetorTest, EveryReadingIsStagedOnceAcrossTheParts)
{
    LeiturasColetor leituras;
    for (int i = 1; i <= 10001; ++i)
        leituras.Adiciona(u"R%1"_s.arg(i), u"%1.5"_s.arg(i % 7));
    Connection &g = suite->Geral();
    g.StartTransaction();
    PreparaLeituras(g, leituras, false, u"001"_s);
    // read inside the staging's transaction
    EXPECT_EQ(LinhasSql(g, u"SELECT count(*) || ' ' || count(DISTINCT refpro) || ' ' || sum(conult)::float8 FROM tw_iin"_s),
              QStringList{u"10001 10001 35003.5"_s});
    EXPECT_EQ(LinhasSql(g, u"SELECT refpro || '=' || conult::float8 FROM tw_iin WHERE refpro IN ('R1', 'R10000', 'R10001')"
                           u" ORDER BY length(refpro), refpro"_s),
              (QStringList{u"R1=1.5"_s, u"R10000=4.5"_s, u"R10001=5.5"_s}));
    g.Rollback();
}

// Two stations importing into one inventory: the staging of each stays its own, and a
// confirmation that meets another station's (waiting for it at the header's lock) is refused
// instead of replacing its counts; every line is counted once.
TEST_F(ImportacaoColetorTest, TwoStationsImportingAtOnceStageApartAndTheLaterConfirmationIsRefused)
{
    // the other station has its own readings staged, not yet confirmed
    outra.StartTransaction();
    PreparaLeituras(outra, {LeituraColetor{u"CAM100-BR-P"_s, u"99"_s}}, false, u"001"_s);
    coletor = u"COLETOR CSV"_s;
    Arquivo(u"210_coletor_delimitado.txt"_s);
    Importa();
    EXPECT_EQ(revisao.size(), 5);   // this file's lines only
    const QStringList carregadas{u"1:-"_s, u"2:-"_s, u"3:-"_s, u"4:20"_s, u"5:19"_s, u"6:19"_s};
    EXPECT_EQ(Contagens(), carregadas);
    EXPECT_EQ(Le(u"SELECT count(*) || ' ' || sum(conult)::float8 FROM tw_iin"_s), QStringList{u"1 99"_s});
    outra.Rollback();
    EXPECT_EQ(Le(u"SELECT count(*) FROM tw_iin"_s), QStringList{u"0"_s});

    // the other station confirms its file (item 4 counted 5) and holds the header meanwhile;
    // this station confirms the same file again after loading 20, 19 and 19
    std::promise<void> travou;
    std::future<void> travada = travou.get_future();
    std::atomic<bool> terminou{false};
    const int pid = suite->Geral().BackendPid();
    testdb::OutraSessao estacao(suite->Name(), [&travou, &terminou, pid](Connection &c) {
        c.StartTransaction();
        c.ExecuteDirect(u"SELECT flgest FROM tt_inv WHERE codfil = '001' AND sequen = '         1' FOR UPDATE"_s);
        PreparaLeituras(c, {LeituraColetor{u"CAM100-BR-P"_s, u"5"_s}}, false, u"001"_s);
        AplicaLeituras(c, u"001"_s, u"         1"_s);
        travou.set_value();
        bool esperou = false;
        while (!esperou && !terminou) {
            Query q(&c);
            q.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"_s);
            q.ParamByName(u"p"_s).SetValue(pid);
            q.Open();
            esperou = q.Fields(0).AsInteger() > 0;
        }
        c.Commit();
        return esperou ? u"esperou"_s : u"não esperou"_s;
    });
    travada.wait();
    revisao.clear();
    respostas.Clear();
    Importa();
    terminou = true;
    EXPECT_EQ(estacao.Resultado(), u"esperou"_s);
    EXPECT_EQ(revisao.size(), 5);
    ASSERT_EQ(respostas.Texts().size(), 2);
    EXPECT_EQ(respostas.Texts().at(1), TdmInventario::kOutraEstacao.arg(u"4, 5, 6"_s));
    // the other station's single line, once; nothing of this station's file
    EXPECT_EQ(Contagens(), (QStringList{u"1:-"_s, u"2:-"_s, u"3:-"_s, u"4:5"_s, u"5:-"_s, u"6:-"_s}));
    EXPECT_EQ(Le(u"SELECT count(*) FROM tw_iin"_s), QStringList{u"0"_s});
}
