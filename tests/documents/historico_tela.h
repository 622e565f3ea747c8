// The DAV history window as the tests drive it: a main window of its own (the layout menu's
// report folder, the form opener), the partner, DAV and issued-note lookups, scripted messages
// and dialogs, and the report viewer exporting to PDF.
#pragma once
#include "historico_fixture.h"
#include "permissoes.h"

#include "documents/ljdconnot.h"
#include "documents/ljdhiorc.h"
#include "documents/ljfconnot.h"
#include "documents/ljfhiorc.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "lookups/ljdlcnot.h"
#include "lookups/ljdlcord.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcnot.h"
#include "lookups/ljflcord.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ambiente_shell.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "support/answerer_script.h"
#include "support/print.h"
#include "support/screenshot.h"

#include <QBitArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

// The database is shared by the suite, while the main window, the lookups and the scripted answers
// are made anew for each test. SetUp replaces process-wide state (the main window pointer, the
// modal runner, the working branch, the permissions), so a derived fixture that overrides SetUp or
// TearDown must still call these.
class TelaHistoricoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = AbreBancoHistorico(u"historico_dav"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        Permite({38, 418});
        rb = ambiente.Pasta() + u"RB"_s;
        QDir().mkpath(rb);
        // The database outlives the test but the folder belongs to this test's environment object,
        // so the path is written again each time; otherwise the configuration would point to the
        // folder of an earlier test.
        suite->Exec(u"UPDATE tt_cfg SET rbpath = '%1'"_s.arg(rb));
        anterior = frmMenu;
        menu = std::make_unique<TfrmMenu>();
        frmMenu = menu.get();
        menu->DefineEncerramento([] {});
        menu->resize(1400, 860);
        // Dialogs that go through the modal runner come here, so no test waits for a user. The
        // object name of each is recorded in order, and then one of three cases applies: the
        // report viewer, a file dialog, or another dialog handed to aoMostrar.
        SetModalRunner([this](QDialog &d) {
            dialogos << d.objectName();
            if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
                ++relatorios;
                if (aoVisualizar)
                    aoVisualizar(*v);
                // With a path in pdf the viewer exports before it is closed. A file dialog run
                // during the export comes back to this same runner and is answered below with that
                // path.
                if (!pdf.isEmpty())
                    v->Exporta(ItemPdf());
                return int(QDialog::Rejected);
            }
            if (auto *salvar = qobject_cast<QFileDialog *>(&d)) {
                salvar->selectFile(pdf);
                return int(QDialog::Accepted);
            }
            // Rejected is set beforehand, so a dialog that aoMostrar leaves untouched counts as
            // cancelled; a test accepts one by having it closed with another result.
            d.setResult(QDialog::Rejected);
            d.show();
            if (aoMostrar)
                aoMostrar(d);
            d.hide();
            return d.result();
        });
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dmOrd = new TdmAchaOrd(suite->Geral());
        ord = new TfrmAchaOrd;
        dmNF = new TdmLocalizaNF(suite->Geral());
        nf = new TfrmLocalizaNF;
    }
    void TearDown() override
    {
        // The history window goes first, then the screens and lookups, each form before its data
        // module, and the main window last. The QPointer gives null when the window was never
        // opened or is already gone, and deleting null does nothing.
        delete tela.data();
        delete FrmConNot;
        delete DmConsultaNota;   // made on the suite's connection when "Consulta nota" opened the screen
        delete nf;
        delete dmNF;
        delete ord;
        delete dmOrd;
        delete par;
        delete dmPar;
        menu.reset();
        frmMenu = anterior;
        SetModalRunner(nullptr);
        DefineReferenciaHistorico(QString());
        DefineTipoBanco(0);
        PermissoesSessao = QBitArray(1000);
    }
    static int ItemPdf()
    {
        // The index is looked up by device name, so reordering the formats doesn't break the
        // tests. The loop counts on ten entries in Extensoes; -1 means that none of them is PDF.
        for (int i = 0; i < 10; ++i)
            if (QLatin1String(Extensoes[i].dispositivo) == "PDFFile"_L1)
                return i;
        return -1;
    }
    // The window, created and shown as the opener shows it.
    TfrmHistoricoOrcamento *Abre()
    {
        tela = new TfrmHistoricoOrcamento;
        tela->resize(1300, 760);
        tela->show();
        return tela;
    }
    template <typename T = QWidget>
    T *W(const char *nome) const
    {
        // Abre must have been called before. A wrong name marks the test as failed but doesn't
        // stop it, and the caller receives null.
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    void Marca(const char *caixa, bool marcada = true)
    {
        auto *c = W<QCheckBox>(caixa);
        // A click runs the handlers a user's click would run, and since it toggles the box it is
        // made only when the state differs.
        if (c->isChecked() != marcada)
            c->click();
    }
    void Escolhe(const char *combo, const QString &valor)
    {
        // The value is first sought as item data; only when no item carries it is the domain
        // helper asked to set it. The final ASSERT leaves just this function, and the calling test
        // goes on.
        auto *c = W<QComboBox>(combo);
        const int i = c->findData(valor);
        if (i >= 0)
            c->setCurrentIndex(i);
        else
            DefineValorComboDominio(c, valor);
        ASSERT_GE(c->currentIndex(), 0) << combo << " " << valor.toStdString();
    }
    // Types the text and leaves the field, as a user does.
    void Digita(const char *edicao, const QString &texto)
    {
        auto *e = W<QLineEdit>(edicao);
        e->setFocus();
        e->clear();
        // The characters go in one by one as key events, so handlers of typing run for each;
        // editingFinished is then emitted by hand because the focus doesn't actually leave the
        // field.
        for (const QChar ch : texto)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        Q_EMIT e->editingFinished();
    }
    void Data(const char *data, const QDate &dia) { W<QDateEdit>(data)->setDate(dia); }
    // The client of the window's filter, as the user sets it (branch, then the code typed).
    void Cliente(const QString &codigo)
    {
        Escolhe("cbfilcli", u"001"_s);
        Digita("cdcliente", codigo);
    }
    void Tecla(Qt::Key tecla, const char *em = "pnFiltros") { QTest::keyClick(W<QWidget>(em), tecla); }
    // The DAVs listed as "type/number" (number without its zeros), in their order.
    QStringList Davs() const
    {
        QStringList s;
        Query *q = tela->Dados().qrOrcamento;
        if (!q->Active())
            return s;
        // Rows are read by position through ValueAt, without moving the cursor. Type O with number
        // 00000950 gives "O/950"; a query not yet opened gives an empty list.
        for (int linha = 0; linha < q->RecordCount(); ++linha)
            s << q->ValueAt(linha, q->FieldByName(u"TIPPED"_s).Index()).toString() + u"/"_s
                     + QString::number(q->ValueAt(linha, q->FieldByName(u"NUMPED"_s).Index()).toString().toInt());
        return s;
    }
    // Moves the DAV grid to the listed DAV ("O/950").
    void VaiPara(const QString &dav)
    {
        const int linha = Davs().indexOf(dav);
        ASSERT_GE(linha, 0) << dav.toStdString();
        auto *grade = W<DBGrid>("gridOrcamento");
        grade->setCurrentIndex(grade->model()->index(linha, 0));
        // Grid rows count from 0 and RecNo from 1, so the first DAV listed must be record 1. The
        // check proves that the data cursor followed the grid.
        ASSERT_EQ(tela->Dados().qrOrcamento->RecNo(), linha + 1);
    }
    // One column of every row of a query, as its text shows.
    static QStringList Coluna(Query *q, const QString &campo)
    {
        QStringList s;
        if (!q->Active())
            return s;
        Field &f = q->FieldByName(campo);
        // Values pass through the field's own display formatting and lose their outer blanks, so '
        // 950' compares as "950".
        for (int linha = 0; linha < q->RecordCount(); ++linha)
            s << f.DisplayText(q->ValueAt(linha, f.Index())).trimmed();
        return s;
    }
    // Prints the DAV under the cursor, the viewer exporting to PDF: the text of the file.
    QString ImprimePdf(const QString &nome, const std::function<void()> &imprime)
    {
        pdf = ambiente.Pasta() + nome + u".pdf"_s;
        // An earlier file of the same name is removed, so that the text read can only come from
        // this print. The viewer must open exactly once; if not, the messages shown meanwhile
        // appear in the failure. The path stays in pdf afterwards, so a later viewer in the same
        // test exports too.
        QFile::remove(pdf);
        const int antes = relatorios;
        imprime();
        EXPECT_EQ(relatorios, antes + 1) << respostas.Texts().join(u" | "_s).toStdString();
        PrintedPdf lido(pdf);
        EXPECT_TRUE(lido.Valid()) << pdf.toStdString();
        KeepPrint(pdf, nome);
        return lido.Valid() ? lido.Text() : QString();
    }

    static inline DatabaseSuite *suite = nullptr;
    // Declared first and therefore destroyed last among the members, after the main window.
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    TfrmMenu *anterior = nullptr;
    std::unique_ptr<TfrmMenu> menu;
    QPointer<TfrmHistoricoOrcamento> tela;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmAchaOrd *dmOrd = nullptr;
    TfrmAchaOrd *ord = nullptr;
    TdmLocalizaNF *dmNF = nullptr;
    TfrmLocalizaNF *nf = nullptr;
    QString rb, pdf;
    QStringList dialogos;
    int relatorios = 0;
    // Optional hooks a test fills in: aoMostrar acts on a dialog while it is shown, aoVisualizar
    // on the report viewer before any export.
    std::function<void(QDialog &)> aoMostrar;
    std::function<void(TFRMRELATORIOS &)> aoVisualizar;
};
