// The demo store's delivery day as its people work it: the program's start-up objects and main
// window on a database holding the whole demo store, each person logged in with the permissions
// the database gives them, each screen opened from its menu item, worked with keys, the scanner's
// entries and the answers to its messages and dialogs, and the tables read by another station
// after each step. Every print goes through the report viewer to the printer folder and is read
// back from its PDF.
#pragma once
#include "support/paths.h"
#include "shell/ambiente_shell.h"

#include "documents/documents_forms.h"
#include "foundation/ljfmsger.h"
#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljusegurdll.h"
#include "logistics/ljflcvei.h"
#include "logistics/logistics_forms.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljddb.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "shell/ljinicio.h"
#include "shipping/ljdgrpnf.h"
#include "shipping/ljfgrpnf.h"
#include "shipping/shipping_forms.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/print.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBitArray>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QModelIndex>
#include <QObject>
#include <QPrintDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace road {

// The people of the day: the login name and, for those who identify at a scanner, the code and
// password they type there.
struct Pessoa {
    QString apelido, codigo, senha;
};
inline const Pessoa kSeparador{QStringLiteral("SEPARADOR"), QStringLiteral("0000001001"), QStringLiteral("418263")};
inline const Pessoa kConferente{QStringLiteral("CONFERENTE"), QStringLiteral("0000001002"), QStringLiteral("529374")};
inline const Pessoa kEmbalador{QStringLiteral("EMBALADOR"), QStringLiteral("0000001003"), QStringLiteral("630485")};
inline const Pessoa kSupervisor{QStringLiteral("SUPERVISOR"), QStringLiteral("0000001004"), QStringLiteral("741596")};
inline const Pessoa kExpedidor{QStringLiteral("EXPEDIDOR"), QStringLiteral("0000001005"), QStringLiteral("852607")};
inline const Pessoa kGerente{QStringLiteral("GERENTE"), QString(), QStringLiteral("gestor2024")};
inline const Pessoa kCadastro{QStringLiteral("CADASTRO"), QString(), QStringLiteral("141421")};
inline const Pessoa kComprador{QStringLiteral("COMPRADOR"), QString(), QStringLiteral("314159")};
inline const Pessoa kRecebedor{QStringLiteral("RECEBEDOR"), QString(), QStringLiteral("271828")};
inline const Pessoa kEstoquista{QStringLiteral("ESTOQUISTA"), QString(), QStringLiteral("161803")};
inline const Pessoa kPrecificador{QStringLiteral("PRECIFICADOR"), QString(), QStringLiteral("173205")};

// The program that invoices DAVs invoices the DAV of branch 001 (its number as stored) into the
// note of that number (series 1, ECF 001), for the customer, payment and value given: the note
// and its items, the DAV's items linked to them and the DAV invoiced once none of its items is
// left. itens, when given, the DAV's items the note takes (a condition on ior's columns); every
// one when empty.
inline QString SqlFaturaDav(const QString &numped, int nota, const QString &codcli, const QString &codpgt,
                            const QString &valor, const QString &itens = QStringLiteral("TRUE"))
{
    return QStringLiteral(R"SQL(
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, dathor, flgest, imprim, filusu, codusu, filven, codven,
                    filcli, codcli, filent, endent, filfat, endfat, filcob, endcob, filpgt, codpgt, codnat, ufloja,
                    codctr, vlrnot, descon, vlrliq, flgnfe, modnot, flgext)
VALUES ('001', '%2', '001', '1 ', '%3', 0, localtimestamp(0), 'Q', 'T', '001', '     3', '001', '     3',
        '001', '%4', '001', 1, '001', 1, '001', 1, '001', '%5', 5102, 'F', '1', %6, 0, %6, '1', '55', 'F');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, filvdd, codvdd, sitkit, sitmov, lanest,
                    tippro, tip001, qtdmov, vlrmov, vlruni, ven_dathor)
SELECT '001', '%2', ior.numite, ior.filmat, ior.codmat, ior.codcor, ior.codtam, 0, '001', '     3', '2', 'N', 'S',
       pro.tippro, 'M', ior.qtdite, ior.qtdite * ior.vlrite, ior.vlrite, localtimestamp(0)
  FROM tt_ior ior JOIN tt_pro pro ON pro.filmat = ior.filmat AND pro.codmat = ior.codmat
 WHERE ior.codfil = '001' AND ior.tipped = 'O' AND ior.numped = '%1' AND (%7);
UPDATE tt_ior ior SET flgest = 'E', filive = '001', seqive = '%2', numive = numite
 WHERE codfil = '001' AND tipped = 'O' AND numped = '%1' AND (%7);
UPDATE tt_orc SET flgest = 'E' WHERE codfil = '001' AND tipped = 'O' AND numped = '%1'
   AND NOT EXISTS (SELECT 1 FROM tt_ior ior WHERE ior.codfil = '001' AND ior.tipped = 'O' AND ior.numped = '%1'
                      AND ior.flgest <> 'E');
)SQL")
        .arg(numped, QString::number(nota).rightJustified(10), QString::number(nota).rightJustified(6), codcli, codpgt,
             valor, itens);
}

// The vehicles lookup answered: a result left from the last time put back to the search
// ("Cancelar"), every filter unticked, searched, the vehicle of that plate ticked, OK.
inline void EscolheVeiculo(QDialog &d, const QString &placa)
{
    auto *vei = qobject_cast<TfrmLocalizaVeiculo *>(&d);
    ASSERT_NE(vei, nullptr) << d.objectName().toStdString();
    vei->bt_CancelarClick();
    for (QCheckBox *c : d.findChildren<QCheckBox *>())
        c->setChecked(false);
    vei->bt_PesquisarClick();
    DBGrid *grade = d.findChild<DBGrid *>(QStringLiteral("gd_Vei"));
    Query &q = *grade->DataSet();
    ASSERT_TRUE(q.Locate(QStringLiteral("PLACAS"), placa));
    const QModelIndex celula = grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(QStringLiteral("virtual")));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
    vei->bt_OkClick();
}

// The partners lookup answered: the partner found by the start of the name (F4) and chosen (F12).
inline void EscolheParceiro(QDialog &d, const QString &inicioDoNome)
{
    auto *nome = d.findChild<QLineEdit *>(QStringLiteral("edNomeInicia"));
    ASSERT_NE(nome, nullptr) << d.objectName().toStdString();
    nome->setText(inicioDoNome);
    QTest::keyClick(nome, Qt::Key_F4);
    QTest::keyClick(d.findChild<QWidget *>(QStringLiteral("GridParceiros")), Qt::Key_F12);
}

// The "Grupo NF" dialog of the load's manifest answered: today's notes searched, the note of that
// number ticked, OK.
inline void EscolheNotaDoDia(QDialog &d, const QString &numnot)
{
    auto *grupo = qobject_cast<TfrmGrupoNf *>(&d);
    ASSERT_NE(grupo, nullptr) << d.objectName().toStdString();
    grupo->findChild<QCheckBox *>(QStringLiteral("ckPeriodo"))->setChecked(true);
    grupo->findChild<QDateEdit *>(QStringLiteral("dtDe"))->setDate(QDate::currentDate());
    grupo->findChild<QDateEdit *>(QStringLiteral("dtAte"))->setDate(QDate::currentDate());
    grupo->Pesquisar();
    Query &notas = *dmGrupoNf->qr_DinGrupo;
    ASSERT_TRUE(notas.Active());
    ASSERT_TRUE(notas.Locate(QStringLiteral("NUMNOT"), numnot));
    grupo->AlternaMarca();
    grupo->Confirmar();
}

// The item of that name of a menu, the last one made (a menu made again keeps its old items until
// they are deleted); null when there is none.
inline QAction *ItemDoMenu(QObject *menu, const QString &nome)
{
    QAction *item = nullptr;
    for (QAction *a : menu->findChildren<QAction *>())
        if (a->objectName() == nome)
            item = a;
    return item;
}

// The item of that name of a menu triggered, as its click does (a failure when there is none).
inline void AcionaItemDoMenu(QObject *menu, const QString &nome)
{
    QAction *item = ItemDoMenu(menu, nome);
    ASSERT_NE(item, nullptr) << nome.toStdString();
    item->trigger();
}

// The screen's action of that name, its title checked, triggered as a click on its entry does.
inline void AcionaAcao(QObject *tela, const QString &nome, const QString &titulo)
{
    auto *acao = tela->findChild<QAction *>(nome);
    ASSERT_NE(acao, nullptr) << nome.toStdString();
    EXPECT_EQ(acao->text(), titulo);
    acao->trigger();
    QApplication::processEvents();
}

class DiaDeEntrega : public ::testing::Test {
protected:
    // One database for the walk: the whole demo store, as the run command loads it.
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("dia_de_entrega"));
        const QStringList scripts =
            QDir(testpaths::SourceDir() + QStringLiteral("/db/demo")).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        {
            const auto papeis = testdb::lockClusterRoles();
            for (const QString &script : scripts)
                suite->Exec(LeArquivoProjeto(QStringLiteral("db/demo/") + script));
        }
        RegistraFormulariosShell();
        RegistraFormulariosLocalizadores();
        RegisterShippingForms();
        RegisterLogisticsForms();
        RegisterDocumentsForms();
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }

    void SetUp() override
    {
        DefineTipoBanco(1);
        InicializaSessao();
        LoginPendente = false;
        FilialTrabalho = QStringLiteral("001");
        // the branch's order folder F:\LOJARA\PEDIDOS\001\ on this station
        SetPathMappings({{QStringLiteral("F:\\LOJARA\\PEDIDOS"), pedidos.path()}});
        QDir(pedidos.path()).mkpath(QStringLiteral("001"));
        // the report folders of the layout menus
        suite->Exec(QStringLiteral("UPDATE tt_cfg SET rbpath = '%1'").arg(ambiente.Pasta() + QStringLiteral("RB")));
        SetModalRunner([this](QDialog &d) { return Dialogo(d); });
        // the station's alias of the store's database, as the run command writes it
        GravaAlias(QStringLiteral("LOJARA_POSTGRESQL"), {QStringLiteral("127.0.0.1"), testdb::cluster().port, suite->Name()});
        // the station's record-signing pass phrases (test values), read as the start-up does
        for (int tipo = 0; tipo < SigningPassPhrases::kKeyTypes; ++tipo)
            ambiente.Configura(QStringLiteral("Assinatura/Chave%1").arg(tipo), QStringLiteral("frase de teste %1").arg(tipo));
        CarregaFrasesAssinatura();
        CriaObjetosInicio(false);
        LigaErrosObjetosInicio();
        ASSERT_NE(frmMenu, nullptr);
        frmMenu->DefineEncerramento([] {});
        frmMenu->resize(1400, 900);
        frmMenu->show();
        frmMenu->Menus()->AplicaLayout();
        QApplication::processEvents();
        outra.Open(testdb::params(suite->Name()));
    }
    void TearDown() override
    {
        // a database error the walk did not look at is a failure of the walk
        EXPECT_EQ(errosBanco, QStringList()) << "erro do banco exibido e não conferido";
        LiberaObjetosAplicacao();
        SetSigningPassPhrases({});
        SetModalRunner(nullptr);
        SetPathMappings({});
        outra.Close();
        PermissoesSessao = QBitArray(1000);
        DefineTipoBanco(0);
    }

    // ---- the station

    // The person logs in at the station as the demo's README tells: "Logon" on the toolbar, the
    // user, the database password and the system password typed into the login form, the
    // branch 001, F12. The session then holds the user, the branch and the permissions the
    // database gives, and the menus follow them. The step's answers to dialogs end with the login
    // (the database-error form is kept by Dialogo() whatever the step answers).
    void Entra(const Pessoa &pessoa)
    {
        auto *logon = frmMenu->findChild<QAbstractButton *>(QStringLiteral("btLogon"));
        ASSERT_NE(logon, nullptr);
        bool mostrado = false;
        aoAbrirDialogo = [&](QDialog &d) {
            ASSERT_EQ(d.objectName().toLower(), QStringLiteral("frmsenha"));
            mostrado = true;
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            for (const auto &[campo, texto] : {std::pair{"edtUsuario", pessoa.apelido}, std::pair{"edtSenha", pessoa.senha},
                                               std::pair{"edtLojara", pessoa.senha}}) {
                auto *e = d.findChild<QLineEdit *>(QLatin1String(campo));
                ASSERT_NE(e, nullptr) << campo;
                e->setFocus();
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Delete);
                QTest::keyClicks(e, texto);
            }
            auto *filial = d.findChild<QComboBox *>(QStringLiteral("EditFilial"));
            ASSERT_NE(filial, nullptr);
            filial->setFocus();
            filial->lineEdit()->selectAll();
            QTest::keyClick(filial->lineEdit(), Qt::Key_Delete);
            QTest::keyClicks(filial->lineEdit(), QStringLiteral("001"));
            QTest::keyClick(&d, Qt::Key_F12);
        };
        logon->click();
        aoAbrirDialogo = nullptr;
        QApplication::processEvents();
        ASSERT_TRUE(mostrado);
        ASSERT_TRUE(SessaoAberta) << respostas.Texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(UsuarioApelido, pessoa.apelido);
        EXPECT_EQ(FilialTrabalho, QStringLiteral("001"));
        respostas.Clear();
    }
    // At a second station of the walk (a program of its own, which this process stands for with
    // the same session variables): the person's user, branch, code and permissions.
    void EntraNaEstacao(const Pessoa &pessoa)
    {
        Query q(&outra);
        q.SQL().SetText(QStringLiteral("SELECT filusu, codusu, permissoesusuario(filusu, codusu) FROM tt_usu"
                                       " WHERE apeusu = :a::text"));
        q.ParamByName(QStringLiteral("a")).SetValue(pessoa.apelido);
        q.Open();
        ASSERT_FALSE(q.IsEmpty()) << pessoa.apelido.toStdString();
        UsuarioFilial = q.Fields(0).AsString();
        UsuarioCodigo = q.Fields(1).AsString();
        UsuarioApelido = pessoa.apelido;
        UsuarioSenha = pessoa.senha;
        const QString permissoes = q.Fields(2).AsString();
        PermissoesSessao = QBitArray(1000);
        for (int n = 0; n < permissoes.size() && n < 1000; ++n)
            PermissoesSessao.setBit(n, permissoes.at(n) == QLatin1Char('S'));
        frmMenu->Menus()->AplicaPermissoes();
    }
    QAction *ItemMenu(const QString &nome) const
    {
        auto *acao = frmMenu->findChild<QAction *>(nome);
        EXPECT_NE(acao, nullptr) << nome.toStdString();
        return acao;
    }
    // The menu item clicked: it must be enabled for the logged user. The screen it opened.
    template <typename T>
    T *AbrePeloMenu(const QString &item, const QString &tela)
    {
        QAction *acao = ItemMenu(item);
        if (!acao)
            return nullptr;
        EXPECT_TRUE(acao->isEnabled()) << item.toStdString() << " para " << UsuarioApelido.toStdString();
        acao->trigger();
        QApplication::processEvents();
        T *aberta = qobject_cast<T *>(TelaAberta(tela));
        EXPECT_NE(aberta, nullptr) << tela.toStdString();
        return aberta;
    }
    QWidget *TelaAberta(const QString &nome) const
    {
        for (QMdiSubWindow *sub : frmMenu->AreaTrabalho()->subWindowList())
            if (sub->widget() && sub->widget()->objectName().compare(nome, Qt::CaseInsensitive) == 0)
                return sub->widget();
        return nullptr;
    }
    // The user closes the screen's window (and it is gone).
    void Fecha(const QString &nome)
    {
        QWidget *tela = TelaAberta(nome);
        ASSERT_NE(tela, nullptr) << nome.toStdString();
        tela->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(TelaAberta(nome), nullptr) << nome.toStdString();
    }

    // Types the text into the scanner's entry field and presses Enter.
    static void Le(MaskEdit *entrada, const QString &texto)
    {
        entrada->setFocus();
        QTest::keyClicks(entrada, texto);
        QTest::keyClick(entrada, Qt::Key_Return);
    }

    // ---- dialogs and prints

    // Every modal dialog of the walk: the database-error form's text is kept for Avisos(), at
    // any moment of the walk, logged in or not; the report viewer prints what it shows (the
    // print dialog accepted) into the printer folder; the others are answered by the step that
    // expects them.
    int Dialogo(QDialog &d)
    {
        dialogos << d.objectName();
        if (auto *erro = qobject_cast<TfrmMsgDBError *>(&d)) {
            errosBanco << erro->TextoExibido();
            return int(QDialog::Accepted);
        }
        if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
            v->SpdBtnImprimir()->click();
            return int(QDialog::Accepted);
        }
        if (qobject_cast<QPrintDialog *>(&d))
            return int(QDialog::Accepted);
        if (aoAbrirDialogo) {
            d.setResult(QDialog::Rejected);
            d.show();
            aoAbrirDialogo(d);
            d.hide();
            return d.result();
        }
        return int(QDialog::Rejected);
    }
    // What the user was told since the last look: the message boxes and the database-error form.
    QStringList Avisos()
    {
        QStringList t = respostas.Texts() + errosBanco;
        respostas.Clear();
        errosBanco.clear();
        return t;
    }

    // The print the last step sent, kept as name, read back.
    QString UltimaImpressao(const QString &nome, int *paginas = nullptr)
    {
        const QStringList trabalhos = impressora.Jobs();
        EXPECT_GT(trabalhos.size(), trabalhosVistos) << "nada impresso: " << nome.toStdString();
        if (trabalhos.size() <= trabalhosVistos)
            return QString();
        trabalhosVistos = trabalhos.size();
        const QString guardado = KeepPrint(trabalhos.last(), nome);
        ultimoPdf = std::make_unique<PrintedPdf>(guardado);
        EXPECT_TRUE(ultimoPdf->Valid()) << guardado.toStdString();
        if (paginas)
            *paginas = ultimoPdf->Valid() ? ultimoPdf->PageCount() : 0;
        return ultimoPdf->Valid() ? ultimoPdf->Text() : QString();
    }

    // ---- what another station reads

    QVariant Valor(const QString &sql)
    {
        Query q(&outra);
        q.SQL().SetText(sql);
        q.Open();
        return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
    }
    // The first column of every row, as text.
    QStringList Linhas(const QString &sql)
    {
        Query q(&outra);
        q.SQL().SetText(sql);
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.Fields(0).AsString();
        return linhas;
    }
    // A barcode of a grade item.
    QString Barras(const QString &refpro)
    {
        return Valor(QStringLiteral("SELECT min(ean.codean) FROM tt_ean ean JOIN tt_gra gra ON gra.filmat = ean.filmat"
                                    " AND gra.codmat = ean.codmat AND gra.codcor = ean.codcor"
                                    " AND gra.codtam = ean.codtam WHERE gra.refpro = '%1'")
                       .arg(refpro))
            .toString();
    }

    static inline DatabaseSuite *suite = nullptr;
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    PrinterFolderFixture impressora;
    QTemporaryDir pedidos;                                 // the branches' order folders
    Connection outra{QStringLiteral("OutraEstacao")};     // another station reading what is stored
    QStringList dialogos;
    QStringList errosBanco;                                // the database-error form's texts not yet looked at
    std::function<void(QDialog &)> aoAbrirDialogo;
    int trabalhosVistos = 0;
    std::unique_ptr<PrintedPdf> ultimoPdf;
};

} // namespace road
