// The e-mail queue dialog against the real server: one stored copy of the report and one
// queued message with its attachment row per recipient, all or nothing; the validation texts;
// the partner's addresses and the purchase suggestion's default recipient; the temporary PDF.
#include "shell/ljfreeml.h"

#include "ambiente_shell.h"
#include "foundation/ljufnger_dialeto.h"
#include "platform/answerer.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljdreeml.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljsubstitutos.h"
#include "support/answerer_script.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QApplication>
#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// SetUp stores this address as the e-mail of user EMA1, so the queued messages must carry it in
// both mai_fr and mai_cb.
const QString kRemetente = u"compras@loja.com.br"_s;

// The helper returns void because ASSERT_TRUE may only be used in a void function. A failed open
// ends the helper, not the test that called it. Opening with WriteOnly truncates, so writing the
// same file again gives the same content.
void escreve(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << arquivo.toStdString();
    f.write(conteudo);
}

} // namespace

// One database serves the whole suite and SetUp puts its rows back before each test. The members
// are public because the case tables hold lambdas that receive a RelacaoEmails reference, and
// through that reference a derived test could not reach protected members.
class RelacaoEmails : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite = new DatabaseSuite(u"relacao_emails"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }

    // The case loops also call this directly at the start of each round, so it has to be
    // repeatable: it deletes its rows before inserting them and writes the temporary report again,
    // which an earlier round may have removed.
    void SetUp() override
    {
        DefineTipoBanco(1);
        // The user's branch (001) differs from the working branch (002) on purpose: a message must
        // take codfil from the working branch and filusu from the user, and equal values would
        // hide a mix-up.
        UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"EMA1"_s;
        FilialTrabalho = u"002"_s;
        // Restarting sqmai makes the message numbers predictable: three messages get 57, 58 and
        // 59.
        suite->Exec(u"DELETE FROM tt_anx; DELETE FROM tt_mai; DELETE FROM tt_spc; DELETE FROM tt_con;"
                    " DELETE FROM tt_usu WHERE codusu = 'EMA1'; DELETE FROM tt_cli WHERE codcli = '   777';"
                    " ALTER SEQUENCE sqmai RESTART WITH 57"_s);
        suite->Exec(u"INSERT INTO tt_usu (filusu, codusu, apeusu, e_mail) VALUES ('001', 'EMA1', 'EMAILS', '"_s
                    + kRemetente + u"')"_s);
        // Contact 2 is inserted before contact 1, so picking the lowest number cannot succeed by
        // insertion order alone. Contact 3 has no address, and the vendas address is repeated in
        // tt_spc to give one address two sources.
        suite->Exec(u"INSERT INTO tt_cli (filcli, codcli, nomcli, e_mcon) VALUES ('001', '   777', 'FORNECEDOR', NULL);"
                    " INSERT INTO tt_con (filcli, codcli, numcon, e_mail) VALUES"
                    " ('001', '   777', 2, 'vendas@fornecedor.com'), ('001', '   777', 1, 'gerente@fornecedor.com'),"
                    " ('001', '   777', 3, NULL);"
                    " INSERT INTO tt_spc (filcli, codcli, e_mail) VALUES ('001', '   777', 'vendas@fornecedor.com')"_s);
        // The trailing separator is part of the stored setting, and the tests build full paths by
        // plain concatenation, as in publico + anexo.
        publico = publicoDir.path() + u"/"_s;
        suite->Exec(u"UPDATE tt_cfg SET path_arquivos = '"_s + publico + u"'"_s);
        escreve(relatorio(), "%PDF-1.4 relatorio de teste\n");
    }
    // The runner set by abre captures that call's arguments by reference, so it has to be dropped
    // before another test can run a dialog.
    void TearDown() override { SetModalRunner(nullptr); }

    // The folder is created on demand; mkpath also succeeds when it already exists, so each caller
    // can write into it at once.
    QString temporaria() const
    {
        QDir().mkpath(ambiente.Pasta() + u"tmp"_s);
        return ambiente.Pasta() + u"tmp"_s;
    }
    QString relatorio() const { return QDir(temporaria()).filePath(u"Relatorio.pdf"_s); }
    // COUNT(*) returns one row even for an empty table, so the value is read without testing for
    // the end. The table name is joined into the SQL and must be a literal of the test.
    static int conta(const QString &tabela)
    {
        Query q(&suite->Geral());
        q.SQL() << u"SELECT COUNT(*) AS N FROM "_s + tabela;
        q.Open();
        return q.FieldByName(u"N"_s).AsInteger();
    }
    // Adds recipients as the user does: "Inclui", then the address typed into the row.
    static void digitaDestinatarios(TfrmRelacaoEmails &d, const QStringList &enderecos)
    {
        for (const QString &e : enderecos) {
            QTest::mouseClick(d.btInsereGrade, Qt::LeftButton);
            // The click must leave the new row as the current one: CurrentLine is read again after
            // each insertion, and the address goes into column 0 of that row through the model,
            // without opening a cell editor.
            const QModelIndex celula = d.dgRelEmail->model()->index(d.dgRelEmail->CurrentLine(), 0);
            d.dgRelEmail->model()->setData(celula, e, Qt::EditRole);
        }
    }
    // Opens the dialog for the partner; acao works it while it is shown and answers the result.
    bool abre(TfrmRelacaoEmails &d, const QString &nomeRelatorio, const std::function<void(TfrmRelacaoEmails &)> &acao)
    {
        // The result starts as Rejected, so Accepted can only come from what acao does to the
        // dialog. The cast requires that the dialog being run is the e-mail form.
        SetModalRunner([&](QDialog &dialogo) {
            dialogo.setResult(QDialog::Rejected);
            acao(static_cast<TfrmRelacaoEmails &>(dialogo));
            return dialogo.result();
        });
        // Partner codes are padded with blanks on the left to six characters, three blanks and
        // "777", exactly as SetUp inserts them.
        return d.AbreRelacaoEmails(u"001"_s, u"   777"_s, nomeRelatorio);
    }

    static DatabaseSuite *suite;
    // Members are destroyed in reverse order, so dm goes first, while the shell environment, the
    // answerer and the public folder still exist. The dialogs are locals of the tests and go
    // before all of these.
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    QTemporaryDir publicoDir;
    QString publico;
    TdmRelacaoEmails dm;
};
DatabaseSuite *RelacaoEmails::suite = nullptr;

// Works the dialog by keyboard and grid up to F12, then reads the tables and folders to check the
// whole outcome: numbering, shared columns, one attachment row per message, one stored file and
// the cleaned temporary folder.
TEST_F(RelacaoEmails, CadaDestinatarioUmaMensagemEmSequenciaComAnexoDoMesmoArquivoGuardadoUmaVez)
{
    // A second PDF in the temporary folder shows that sending removes the report by its name and
    // does not empty the folder.
    escreve(QDir(temporaria()).filePath(u"Outra tela.pdf"_s), "%PDF outra");
    TfrmRelacaoEmails d(nullptr, &dm);
    bool aindaAberto = false;
    const bool ok = abre(d, u"frmRelVendas"_s, [&](TfrmRelacaoEmails &t) {
        QTest::keyClicks(t.edAssunto, u"Pedido 123"_s);
        t.meCorpo->setPlainText(u"Segue o pedido.\nAtenciosamente"_s);
        // The blank address sits between valid ones: four rows are typed but three messages are
        // expected, and the skipped row must not use up a number.
        digitaDestinatarios(t, {u"a@x.com"_s, u"  "_s, u"b@x.com"_s, u"c@x.com"_s});
        t.resize(620, 440);
        SalvaTela(&t, u"frmRelacaoEmails"_s);
        QTest::keyClick(t.edAssunto, Qt::Key_F12);
        // The result is read inside the runner, right after F12, so it tells whether the key
        // itself accepted the dialog.
        aindaAberto = t.result() != QDialog::Accepted;
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(aindaAberto);
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();

    const QDate hoje = QDate::currentDate();
    // The slashes in the date format turn year, month and day into nested folders under "Emails",
    // and the stored copy adds ".cpt" to the report's name.
    const QString anexo = u"Emails/%1/Relatorio.pdf.cpt"_s.arg(hoje.toString(u"yyyy/MM/dd"_s));
    Query m(&suite->Geral());
    // With the LEFT JOIN a message lacking its attachment still appears, with null attachment
    // columns, and a message with two attachments would raise the count above three. The aliases
    // are needed because both tables have codfil and sequen.
    m.SQL() << u"SELECT m.*, a.seqmai, a.nomanx, a.anexo, a.codfil AS filanx, a.sequen AS seqanx"
               " FROM tt_mai m LEFT JOIN tt_anx a ON a.codfil = m.codfil AND a.seqmai = m.sequen ORDER BY m.sequen"_s;
    m.Open();
    ASSERT_EQ(m.RecordCount(), 3);
    const QStringList destinos{u"a@x.com"_s, u"b@x.com"_s, u"c@x.com"_s};
    QStringList sequenciasAnexo;
    for (int i = 0; i < 3; ++i, m.Next()) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.FieldByName(u"sequen"_s).AsString(), u"        %1"_s.arg(57 + i));   // 8 blanks + "57"
        EXPECT_EQ(m.FieldByName(u"mai_to"_s).AsString(), destinos[i]);
        EXPECT_EQ(m.FieldByName(u"mai_fr"_s).AsString(), kRemetente);
        EXPECT_EQ(m.FieldByName(u"mai_cb"_s).AsString(), kRemetente);
        EXPECT_EQ(m.FieldByName(u"assunt"_s).AsString(), u"Pedido 123"_s);
        EXPECT_EQ(m.FieldByName(u"textos"_s).AsString(), u"Segue o pedido.\nAtenciosamente"_s);
        EXPECT_EQ(m.FieldByName(u"codfil"_s).AsString(), u"002"_s);
        EXPECT_EQ(m.FieldByName(u"exclui"_s).AsString(), u"F"_s);
        EXPECT_EQ(m.FieldByName(u"tipmsg"_s).AsString(), u"T"_s);
        EXPECT_EQ(m.FieldByName(u"filcli"_s).AsString(), u"001"_s);
        EXPECT_EQ(m.FieldByName(u"codcli"_s).AsString(), u"   777"_s);
        EXPECT_EQ(m.FieldByName(u"filusu"_s).AsString(), u"001"_s);
        EXPECT_EQ(m.FieldByName(u"codusu"_s).AsString(), u"EMA1"_s);
        EXPECT_FALSE(m.FieldByName(u"datsol"_s).IsNull());
        EXPECT_TRUE(m.FieldByName(u"datenv"_s).IsNull());
        EXPECT_EQ(m.FieldByName(u"filanx"_s).AsString(), u"002"_s);
        EXPECT_EQ(m.FieldByName(u"nomanx"_s).AsString(), u"Relatorio.pdf"_s);
        // the public folder is stored with its trailing separator: the path starts at "Emails"
        EXPECT_EQ(m.FieldByName(u"anexo"_s).AsString(), anexo);
        // The attachment numbers are not compared with fixed values: the width is checked here and
        // their being distinct after the loop, where removing duplicates must still leave three.
        EXPECT_EQ(m.FieldByName(u"seqanx"_s).AsString().size(), 10);
        sequenciasAnexo << m.FieldByName(u"seqanx"_s).AsString();
    }
    EXPECT_EQ(conta(u"tt_anx"_s), 3);
    sequenciasAnexo.removeDuplicates();
    EXPECT_EQ(sequenciasAnexo.size(), 3);
    // one stored file, the only one in the store
    EXPECT_TRUE(QFile::exists(publico + anexo));
    EXPECT_EQ(QDir(QFileInfo(publico + anexo).path()).entryList(QDir::Files).size(), 1);
    // the report sent is removed from the temporary folder; another screen's file stays
    EXPECT_FALSE(QFile::exists(relatorio()));
    EXPECT_TRUE(QFile::exists(QDir(temporaria()).filePath(u"Outra tela.pdf"_s)));
}

// Each round breaks a different step of the sending. The expected outcome is the same: one message
// shown, both tables empty, no stored copy left behind, and the dialog still open with its
// recipients.
TEST_F(RelacaoEmails, UmaFalhaNaoEnfileiraNadaMostraOMotivoEOFormularioFicaAberto)
{
    // prepara runs after SetUp and before the dialog opens, and desfaz runs after it closes.
    // desfaz may be an empty function, so it is tested before the call.
    struct Caso {
        const char *nome;
        std::function<void(RelacaoEmails &)> prepara;
        QString mensagem;   // empty: any text
        std::function<void(RelacaoEmails &)> desfaz;
    };
    const QList<Caso> casos{
        {"the report file is missing", [](RelacaoEmails &t) { QFile::remove(t.relatorio()); }, QString(), {}},
        {"the file store cannot write",
         [](RelacaoEmails &t) {
             // A plain file takes the name of the "Emails" folder, so no folder can be created
             // under that path.
             escreve(t.publico + u"Emails"_s, "um arquivo no lugar da pasta");
         },
         QString(), [](RelacaoEmails &t) { QFile::remove(t.publico + u"Emails"_s); }},
        {"the attachment insert fails after the messages were written",
         [](RelacaoEmails &) {
             // SetUp has just emptied tt_anx, so the constraint can be added; from then on the row
             // for Relatorio.pdf is refused by the database itself.
             suite->Exec(u"ALTER TABLE tt_anx ADD CONSTRAINT ck_teste_falha CHECK (nomanx <> 'Relatorio.pdf')"_s);
         },
         QString(), [](RelacaoEmails &) { suite->Exec(u"ALTER TABLE tt_anx DROP CONSTRAINT ck_teste_falha"_s); }},
        {"the second message insert fails",
         [](RelacaoEmails &) {
             suite->Exec(u"ALTER TABLE tt_mai ADD CONSTRAINT ck_teste_falha CHECK (mai_to <> 'b@x.com')"_s);
         },
         QString(), [](RelacaoEmails &) { suite->Exec(u"ALTER TABLE tt_mai DROP CONSTRAINT ck_teste_falha"_s); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        respostas.Clear();
        c.prepara(*this);
        TfrmRelacaoEmails d(nullptr, &dm);
        bool ficouAberto = false;
        int mensagens = 0;
        const bool ok = abre(d, u"frmRelVendas"_s, [&](TfrmRelacaoEmails &t) {
            QTest::keyClicks(t.edAssunto, u"Assunto"_s);
            digitaDestinatarios(t, {u"a@x.com"_s, u"b@x.com"_s});
            QTest::mouseClick(t.bt_Ok, Qt::LeftButton);
            // The dialog is examined while still running: a failed send must not have accepted it,
            // and the counts below are taken before Escape closes it.
            ficouAberto = t.result() != QDialog::Accepted;
            mensagens = int(respostas.Shown().size());
            // nothing half done is left for the user's second try
            EXPECT_EQ(conta(u"tt_mai"_s), 0);
            EXPECT_EQ(conta(u"tt_anx"_s), 0);
            EXPECT_EQ(t.Modulo()->Destinatarios().size(), 2);
            QTest::keyClick(t.edAssunto, Qt::Key_Escape);
        });
        // The constraint cases share one constraint name, so each has to drop its own before the
        // next round can add it again.
        if (c.desfaz)
            c.desfaz(*this);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(ficouAberto);
        EXPECT_EQ(mensagens, 1) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(conta(u"tt_mai"_s), 0);
        EXPECT_EQ(conta(u"tt_anx"_s), 0);
        // no stored copy is left without its messages
        const QDir emails(publico + u"Emails"_s);
        // The folder may not exist, for example when the report was missing from the start. Only
        // files count as leftovers; empty date folders are accepted.
        if (emails.exists()) {
            QStringList restos;
            QDirIterator it(emails.path(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                restos << it.next();
            EXPECT_TRUE(restos.isEmpty()) << restos.join(u", "_s).toStdString();
        }
        QDir(publico + u"Emails"_s).removeRecursively();
    }
}

// Each case breaks one rule and confirms with F12 from the body text. Exactly one message box is
// expected, compared by text, caption and icon, with nothing queued afterwards.
TEST_F(RelacaoEmails, ValidacoesComOsTextosDoSistemaDeixamOFormularioAberto)
{
    struct Caso {
        const char *nome;
        QString assunto;
        QStringList destinos;
        const char *semEmailRemetente;   // the user's address ("" keeps it)
        QString texto;
        QString titulo;
        int icone;
        const char *foco;
    };
    const QList<Caso> casos{
        {"blank subject", u"   "_s, {u"a@x.com"_s}, "", u"O assunto é obrigatório e não foi informado!"_s, u"Aviso"_s,
         mb::ICONERROR, "edAssunto"},
        {"sender without address", u"Assunto"_s, {u"a@x.com"_s}, "NULL",
         u"E-mail de usuário para remetente deve estar preenchido.\r\nCadastre o e-mail no cadastro de usuários."_s,
         u"Aviso"_s, mb::ICONWARNING, ""},
        {"only an empty address typed", u"Assunto"_s, {u""_s}, "", u"Digite pelo menos um email para destino."_s,
         u"ERRO"_s, mb::ICONERROR, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        respostas.Clear();
        // Only the first character is tested: any non-empty text, such as "NULL", clears the
        // user's address that SetUp stored.
        if (*c.semEmailRemetente)
            suite->Exec(u"UPDATE tt_usu SET e_mail = NULL WHERE codusu = 'EMA1'"_s);
        TfrmRelacaoEmails d(nullptr, &dm);
        bool ficouAberto = false;
        QString foco;
        abre(d, u"frmRelVendas"_s, [&](TfrmRelacaoEmails &t) {
            // Qt reports a focus widget only for an active window, so the dialog is really shown
            // and activated. The focus then goes to the body text, so finding it in edAssunto
            // later means the validation moved it there.
            t.show();
            QApplication::setActiveWindow(&t);
            t.edAssunto->setText(c.assunto);
            digitaDestinatarios(t, c.destinos);
            t.meCorpo->setFocus();
            QTest::keyClick(t.meCorpo, Qt::Key_F12);
            ficouAberto = t.result() != QDialog::Accepted;
            foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            t.hide();
        });
        EXPECT_TRUE(ficouAberto);
        ASSERT_EQ(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Shown().at(0).text, c.texto);
        EXPECT_EQ(respostas.Shown().at(0).caption, c.titulo);
        // The mask keeps the icon bits of the message box flags and leaves the buttons out of the
        // comparison.
        EXPECT_EQ(respostas.Shown().at(0).flags & 0xF0, c.icone);
        if (*c.foco) {
            EXPECT_EQ(foco, QString::fromLatin1(c.foco));
        }
        EXPECT_EQ(conta(u"tt_mai"_s), 0);
        // The temporary report is gone once the dialog has closed, even though nothing was sent.
        EXPECT_FALSE(QFile::exists(relatorio()));
    }
}

// Reads the recipients and the offered addresses as soon as the dialog opens, before anything is
// typed. The second case shows that the report name is compared without regard to case, and the
// last that other reports get no default recipient.
TEST_F(RelacaoEmails, EnderecosDoParceiroEDestinatarioPadraoDaSugestaoDeCompra)
{
    struct Caso {
        const char *relatorio;
        const char *emcon;   // TT_CLI.E_MCON (null when empty)
        QStringList esperados;
    };
    const QList<Caso> casos{
        // the contact with the lowest number comes before the credit file
        {"frmReportSugestao", "", {u"gerente@fornecedor.com"_s}},
        {"FRMREPORTSUGESTAO", "", {u"gerente@fornecedor.com"_s}},
        // the partner's own address comes first
        {"frmReportSugestao", "nf@fornecedor.com", {u"nf@fornecedor.com"_s}},
        {"frmRelVendas", "nf@fornecedor.com", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.relatorio) + " " + c.emcon);
        SetUp();
        if (*c.emcon)
            suite->Exec(u"UPDATE tt_cli SET e_mcon = '%1' WHERE codcli = '   777'"_s.arg(QString::fromLatin1(c.emcon)));
        TfrmRelacaoEmails d(nullptr, &dm);
        QStringList destinos, oferecidos;
        abre(d, QString::fromLatin1(c.relatorio), [&](TfrmRelacaoEmails &t) {
            destinos = t.Modulo()->Destinatarios();
            Query *q = t.Modulo()->qr_Emails;
            for (q->First(); !q->Eof(); q->Next())
                oferecidos << q->FieldByName(u"E_MAIL"_s).AsString();
        });
        EXPECT_EQ(destinos, c.esperados);
        // an address in two sources is offered twice; a contact without one is not offered
        QStringList esperadosOferta{u"gerente@fornecedor.com"_s, u"vendas@fornecedor.com"_s, u"vendas@fornecedor.com"_s};
        // The partner's own address is expected among those offered for frmRelVendas too: the
        // offer depends on the partner, while the default recipient depends on the report.
        if (*c.emcon)
            esperadosOferta << QString::fromLatin1(c.emcon);
        // Both lists are sorted because only the content matters here, repeated addresses
        // included.
        oferecidos.sort();
        esperadosOferta.sort();
        EXPECT_EQ(oferecidos, esperadosOferta);
    }
}

TEST_F(RelacaoEmails, CancelarNaoEnfileiraEADialogoDaPartidaEOVerdadeiro)
{
    TfrmRelacaoEmails d(nullptr, &dm);
    const bool ok = abre(d, u"frmRelVendas"_s, [&](TfrmRelacaoEmails &t) {
        QTest::keyClicks(t.edAssunto, u"Assunto"_s);
        digitaDestinatarios(t, {u"a@x.com"_s});
        QTest::mouseClick(t.bt_Cancelar, Qt::LeftButton);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(conta(u"tt_mai"_s), 0);
    EXPECT_TRUE(respostas.Shown().isEmpty());

    // Registration has to come first, since CriaObjeto finds the classes by name.
    RegistraFormulariosRelacaoEmails();
    std::unique_ptr<QObject> form(CriaObjeto(u"frmRelacaoEmails"_s));
    std::unique_ptr<QObject> modulo(CriaObjeto(u"dmRelacaoEmails"_s));
    // These ASSERTs also guard what follows: the static_cast to QWidget below is valid only
    // because the object was found to be the form.
    ASSERT_TRUE(qobject_cast<TfrmRelacaoEmails *>(form.get()));
    ASSERT_TRUE(qobject_cast<TdmRelacaoEmails *>(modulo.get()));
    EXPECT_FALSE(EhSubstituto(form.get()));
    EXPECT_EQ(form->objectName(), u"frmRelacaoEmails"_s);
    EXPECT_EQ(modulo->objectName(), u"dmRelacaoEmails"_s);
    EXPECT_EQ(static_cast<QWidget *>(form.get())->windowTitle(), u"Relação de e-mails para envio"_s);
}
