// Collector files into the inventory's last counts: the reading of both layouts (a table of
// lines, header and footer, normalised codes, implied decimals, CR LF and LF, Latin-1), a
// malformed line named by number with nothing staged, a file without its footer refused; from
// the inventory screen, the demo's two files summed per item, the review cancelled, and a
// count another station saved meanwhile never replaced.
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdinven.h"
#include "stock/ljfcoletor.h"
#include "stock/ljfinven.h"
#include "stock/ljucoletor.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"
#include "support/linhas_sql.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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
QString Texto(const QList<LeituraColetor> &ls)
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
        {"LF alike, no final line end", Fixo(), "ABC123000150\nXYZ789000200", u"ABC123=1.50 XYZ789=2.00"_s},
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

TEST(LeituraColetorTest, AMalformedLineIsNamedByNumberAndAFileWithoutItsFooterIsRefused)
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
    // cut while being written: the last line has no end yet
    EXPECT_THROW(InterpretaColetor("1;A;1\n2;B;2\nFI", rodape), EArquivoColetor);
    EXPECT_THROW(InterpretaColetor("", rodape), EArquivoColetor);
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
            if (auto *lista = d.findChild<QListWidget *>(u"lbColetores"_s)) {
                const auto achados = lista->findItems(coletor, Qt::MatchStartsWith);
                if (achados.isEmpty())
                    return int(QDialog::Rejected);
                lista->setCurrentItem(achados.first());
                return int(QDialog::Accepted);
            }
            if (auto *f = qobject_cast<QFileDialog *>(&d)) {
                f->selectFile(arquivo);
                return int(QDialog::Accepted);
            }
            if (auto *r = qobject_cast<TfrmColetor *>(&d)) {
                Query &q = *r->qrColetor;
                for (q.First(); !q.Eof(); q.Next())
                    revisao << q.FieldByName(u"REFPRO"_s).AsString() + u" "_s + q.FieldByName(u"ACHOU"_s).AsString();
                r->show();
                SalvaTela(r, u"dados_coletor"_s);
                QTest::keyClick(r->gdColetor, confirma ? Qt::Key_F12 : Qt::Key_Escape);
                return r->result();
            }
            return int(QDialog::Rejected);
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
        QFile::copy(QStringLiteral(LJ_SOURCE_DIR "/db/demo/") + demo, arquivo);
    }

    Connection outra{u"OutraEstacaoColetor"_s};
    ScriptedAnswerer respostas;
    std::unique_ptr<TdmInventario> dm;
    std::unique_ptr<TfrmInventario> frm;
    QTemporaryDir pasta;
    QString arquivo, coletor;
    bool confirma = true;
    QStringList dialogos, revisao;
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
