// The collectors' reference list from the inventory screen's "Exporta", and the counting and
// checking sheets printed after the save: the file byte for
// byte (padding, a value cut and counted, 13 characters with blanks kept, Latin-1, CR LF), the
// save dialog cancelled, and no query configured.
#include "support/paths.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "shell/ljfrelat.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdinven.h"
#include "stock/ljfinven.h"
#include "stock/ljucoletor.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/print.h"
#include "support/testdb.h"

#include <QByteArray>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIODevice>
#include <QLineEdit>
#include <QLocale>
#include <QObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Created and deleted once per fixture class. FolhasInventarioTest inherits the suite hooks, so it
// gets a database of its own. Tests of one class share the data, so what one of them changes in a
// table is there for the next unless it is put back.
DatabaseSuite *suite = nullptr;
}

class ExportacaoColetorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"exportacao_coletor"_s);
        for (const char *arquivo :
             {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql", "db/demo/211_estoque_inventarios.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        // The two unit codes may already be there from the scripts, and the conflict clause keeps
        // a duplicate from failing the whole setup.
        suite->Exec(u"INSERT INTO td_med (codtab, unimed) VALUES ('UN', 'UNIDADE'), ('KT', 'KIT') ON CONFLICT DO NOTHING"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        // The session starts first and the branch and user globals are set over it, before the
        // data module and the form are built. The user code is padded with blanks to six
        // characters.
        InicializaSessao();
        FilialTrabalho = u"001"_s;
        UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     3"_s;
        dm = std::make_unique<TdmInventario>(nullptr, &suite->Geral());
        frm = std::make_unique<TfrmInventario>(nullptr, dm.get());
        // The unique_ptr owns the form. If closing it also deleted it, TearDown would delete it a
        // second time.
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->show();
        // Stands in for the user at every modal dialog. The title is recorded first, so refused
        // dialogs are listed too. Only a file dialog is accepted, and only when the test has set
        // arquivo.
        SetModalRunner([this](QDialog &d) {
            dialogos << d.windowTitle();
            auto *salvar = qobject_cast<QFileDialog *>(&d);
            if (!salvar || arquivo.isEmpty())
                return int(QDialog::Rejected);
            salvar->selectFile(arquivo);
            return int(QDialog::Accepted);
        });
        // the open inventory of the demo, for the button
        auto *cb = frm->findChild<QComboBox *>(u"cbFilial"_s);
        cb->setCurrentIndex(cb->findData(u"001"_s));
        auto *e = frm->findChild<QLineEdit *>(u"edNumero"_s);
        e->setFocus();
        QTest::keyClicks(e, u"1"_s);
        // Typing alone does not emit editingFinished, which needs Enter or the loss of focus, so
        // it is emitted by hand to make the screen open inventory 1.
        Q_EMIT e->editingFinished();
    }
    void TearDown() override
    {
        // The runner captures this fixture or locals of Imprime, so it must not outlive the test.
        SetModalRunner(nullptr);
        // The print choice is static and would carry over from one form to the next.
        TfrmInventario::DefineEscolhaImpressao(0);
        // The form goes before the data module, because it was built with a raw pointer to it.
        frm.reset();
        dm.reset();
    }
    void Exporta() { frm->findChild<QPushButton *>(u"btExporta"_s)->click(); }
    // A file that can't be opened gives a marker text, so a failed comparison tells a missing file
    // from an empty one.
    static QByteArray Le(const QString &caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem arquivo)");
    }

    ScriptedAnswerer respostas;
    std::unique_ptr<TdmInventario> dm;
    std::unique_ptr<TfrmInventario> frm;
    QTemporaryDir pasta;
    // Path the save dialog will choose. Empty means the user cancels.
    QString arquivo;
    QStringList dialogos;
};

TEST_F(ExportacaoColetorTest, TheFileHoldsEachValueInThirteenCharactersAndCountsTheCutOnes)
{
    ASSERT_TRUE(frm->EmEdicao());
    suite->Exec(uR"(UPDATE tt_out SET sqlout = 'SELECT v FROM (VALUES (1, ''123''), (2, ''12345678901234''),
 (3, '' 1234567890123 ''), (4, ''ÁBC''), (5, ''99999999999999'')) t(n, v) ORDER BY n' WHERE codexp = 'COLETOR')"_s);
    arquivo = pasta.filePath(u"referencias.txt"_s);
    {
        QFile velho(arquivo);   // an older, longer file is replaced
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        // The expected output is 77 bytes, so an export that did not truncate would leave a tail
        // of x. The block closes the file before the export opens it.
        velho.write(QByteArray(500, 'x'));
    }
    Exporta();
    EXPECT_EQ(dialogos, QStringList{u"Salvar exportação"_s});
    // '123' is filled with zeros to 13. The two values of 14 digits lose their last one, which
    // makes the count of 2. The value with a blank at each end is written with all its 15
    // characters and not counted. Á becomes the single byte C1, and the literal is split after it
    // because B and C would be read as more hex digits.
    EXPECT_EQ(Le(arquivo), QByteArray("0000000000123\r\n1234567890123\r\n 1234567890123 \r\n0000000000\xC1"
                                      "BC\r\n9999999999999\r\n"));
    EXPECT_EQ(respostas.Texts(), QStringList{u"Arquivo de exportação gerado, porém com 2 referências modificadas."_s});

    // the demo's list, every barcode: nothing cut
    suite->Exec(u"UPDATE tt_out SET sqlout = 'SELECT EAN.CODEAN FROM TT_EAN EAN ORDER BY EAN.CODEAN' WHERE codexp = 'COLETOR'"_s);
    // Answers accumulate, so the first export's message must go before the second is checked.
    respostas.Clear();
    Exporta();
    const QByteArray conteudo = Le(arquivo);
    EXPECT_TRUE(conteudo.startsWith("789123450001"));
    // Each line is 13 characters plus CR LF, 15 bytes, so the size divided by 15 is the number of
    // lines.
    EXPECT_EQ(conteudo.count("\r\n"), conteudo.size() / 15);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Arquivo de exportação gerado com sucesso!"_s});
}

TEST_F(ExportacaoColetorTest, CancellingTheDialogWritesNothingAndNoQueryConfiguredIsAnError)
{
    Exporta();   // no file chosen
    EXPECT_EQ(dialogos, QStringList{u"Salvar exportação"_s});
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());

    suite->Exec(u"UPDATE tt_cfg SET codexp_coletor = NULL"_s);
    dialogos.clear();
    // With a path set the runner would accept the dialog, so the empty title list below shows that
    // the refusal comes before any dialog.
    arquivo = pasta.filePath(u"referencias.txt"_s);
    Exporta();
    // Put back before the checks, as the database is shared with the other tests of the class.
    suite->Exec(u"UPDATE tt_cfg SET codexp_coletor = 'COLETOR'"_s);
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Formato de exportação não definido."_s});
    EXPECT_FALSE(QFile::exists(arquivo));
}

// The sheets printed after the save, read back from their PDF.
class FolhasInventarioTest : public ExportacaoColetorTest {
protected:
    // Runs the save with the menu entry (3 counting, 4 checking); the viewer's pages become the
    // PDF of that name, read back.
    QString Imprime(int entrada, const QString &nome)
    {
        // Stays empty if no report viewer opens, and the caller then gets an empty text.
        QString pdf;
        // Replaces the runner from SetUp. The viewer's document is written to the PDF inside the
        // callback, while the dialog exists, and any other dialog is simply accepted.
        SetModalRunner([&](QDialog &d) {
            dialogos << d.windowTitle();
            if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
                QDir().mkpath(testpaths::PrintsDir());
                pdf = QDir(testpaths::PrintsDir()).filePath(nome + u".pdf"_s);
                report::WritePdf(v->Documento(), pdf);
                relatorio = v->Relatorio() ? v->Relatorio()->documentName : QString();
            }
            return int(QDialog::Accepted);
        });
        frm->AcaoMenu(entrada)->trigger();
        // The lambda holds references to locals of this call, so it is removed before returning.
        // The runner from SetUp is not restored.
        SetModalRunner(nullptr);
        if (pdf.isEmpty())
            return QString();
        PrintedPdf lido(pdf);
        return lido.Valid() ? lido.Text() : QString();
    }
    // Document name of the last report seen. Imprime does not clear it, so it keeps the earlier
    // name if no viewer opens.
    QString relatorio;
};

TEST_F(FolhasInventarioTest, TheCountingSheetListsTheFilteredItemsWithoutStockAndTheCheckingSheetShowsIt)
{
    ASSERT_TRUE(frm->EmEdicao());
    const QDateTime criacao = dm->quInventario->FieldByName(u"DATCRI"_s).AsDateTime();
    // "Filtra" down: the small T-shirts, counted as many as in stock, have no difference
    frm->findChild<QPushButton *>(u"btFiltra"_s)->click();
    const QString contagem = Imprime(3, u"inventario_contagem"_s);
    EXPECT_EQ(relatorio, u"Contagem de Inventário"_s);
    for (const QString &esperado : {u"Contagem de Inventário"_s, u"CAMISETAS - ESTOQUE PRINCIPAL"_s,
                                    u"CAM100-PT-M"_s, u"CAM100-PT-G"_s, u"CAM100-BR-M"_s, u"Estoque"_s,
                                    u"Sub Divisão"_s, criacao.toString(u"MM/dd/yyyy"_s)})
        EXPECT_TRUE(contagem.contains(esperado)) << esperado.toStdString() << "\n" << contagem.toStdString();
    // in the screen's order ("Nome": white before black, large before medium)
    EXPECT_LT(contagem.indexOf(u"CAM100-BR-G"_s), contagem.indexOf(u"CAM100-PT-M"_s));
    EXPECT_LT(contagem.indexOf(u"CAM100-PT-G"_s), contagem.indexOf(u"CAM100-PT-M"_s));
    // The small sizes are filtered out, and ",00" would betray a printed quantity with two
    // decimals, such as the stock this sheet must hide.
    for (const QString &fora : {u"CAM100-PT-P"_s, u"CAM100-BR-P"_s, u",00"_s})
        EXPECT_FALSE(contagem.contains(fora)) << fora.toStdString() << "\n" << contagem.toStdString();
    // not applied: one date only, the creation's
    static const QRegularExpression data(u"\\d\\d/\\d\\d/\\d\\d\\d\\d"_s);
    // A second inventory date, such as one of application, would raise the count to 3.
    EXPECT_EQ(contagem.count(data), 2) << contagem.toStdString();   // creation, and the footer's print date

    // the checking sheet of the whole inventory shows each item's stock
    auto *e = frm->findChild<QLineEdit *>(u"edNumero"_s);
    // Entering the number again loads the inventory anew, without the filter applied for the
    // counting sheet.
    e->setFocus();
    QTest::keyClicks(e, u"1"_s);
    Q_EMIT e->editingFinished();
    ASSERT_TRUE(frm->EmEdicao());
    Query &q = *dm->quDin_ItensInventario;
    QStringList estoques;
    // The expected texts come from the loaded items, in Brazilian format: 1234.5 becomes
    // "1.234,50".
    for (q.First(); !q.Eof(); q.Next())
        estoques << QLocale(QLocale::Portuguese, QLocale::Brazil).toString(q.FieldByName(u"QTDEST"_s).AsFloat(), 'f', 2);
    const QString conferencia = Imprime(4, u"inventario_conferencia"_s);
    EXPECT_EQ(relatorio, u"Conferência de Inventário"_s);
    for (const QString &esperado : {u"Conferência de Inventário"_s, u"Sequencia:"_s, u"FLGEST"_s, u"CAM100-BR-G"_s})
        EXPECT_TRUE(conferencia.contains(esperado)) << esperado.toStdString() << "\n" << conferencia.toStdString();
    for (const QString &s : estoques)
        EXPECT_TRUE(conferencia.contains(s)) << s.toStdString() << "\n" << conferencia.toStdString();
}
