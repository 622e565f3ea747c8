// The goods receiving screen on the demo store, worked as a receiving clerk works it: the
// invoice's key typed (a receipt without subseries, one with "  1"), items typed by code into
// the grid, quantities counted, the receipt closed and released, new grade references, the save
// at one station while another works on the same receipt, failures in the middle of a save and
// of a delete, the receipt lookup, the import of order items and the printed count.
#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_texto.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljflcref.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljdrecpro.h"
#include "purchasing/ljfacharec.h"
#include "purchasing/ljfbuscaped.h"
#include "purchasing/ljfrecpro.h"
#include "purchasing/purchasing_forms.h"
#include "shell/ambiente_shell.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/linhas_sql.h"
#include "support/outrasessao.h"
#include "support/print.h"
#include "support/screenshot.h"
#include "support/testdb.h"
#include "demo_compras.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QModelIndex>
#include <QObject>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;

// Inside another station's work: commits its transaction once the session `sessao` waits for a
// lock ("esperou"); rolls it back when that does not happen within a count of looks, not a
// clock ("não esperou").
QString ComprometeQuandoEsperar(Connection &c, int sessao)
{
    for (int i = 0; i < 200000; ++i) {
        Query q(&c);
        q.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"_s);
        q.ParamByName(u"p"_s).SetValue(sessao);
        q.Open();
        if (q.Fields(0).AsInteger() > 0) {
            c.Commit();
            return u"esperou"_s;
        }
    }
    c.Rollback();
    return u"não esperou"_s;
}

// A receipt with the subseries "  1"; the supplier's orders in the states the import tells
// apart (two authorised ones sharing a grade item, a delivered one, an open one) and an
// authorised order of another supplier; a supervisor with permission 47 and one without.
const char *const kFixture = R"SQL(
INSERT INTO tt_rcp (codfil, sequen, filfor, codfor, tipfor, codser, subser, numnot, datrcp, filusu, codusu, numvol)
VALUES ('001', NULL, '001', '   102', 'F', '1', '  1', '     9120', localtimestamp(0) - interval '2 hours', '001', '     2', 1);
INSERT INTO tt_irc (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdite, codbus)
SELECT rcp.codfil, rcp.sequen, 1, '001', '    3', 100, 100, 7, 'BON300'
  FROM tt_rcp rcp WHERE rcp.codfor = '   102' AND rcp.subser = '  1' AND rcp.numnot = '     9120';
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, vlrtot, filend, numend) VALUES
  ('001', '    9901', '2', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-01 10:00', 100, '001', 1),
  ('001', '    9902', '2', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-02 10:00', 100, '001', 1),
  ('001', '    9903', 'E', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-03 10:00', 100, '001', 1),
  ('001', '    9904', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-04 10:00', 100, '001', 1),
  ('001', '    9905', '2', 'F', '001', '   101', '001', '     2', 0, timestamp '2025-05-05 10:00', 100, '001', 1);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrite, filent, codmul, qtdcan) VALUES
  ('001', '    9901', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'FORN-P', 'A', 2, 1, 2, 62, 124, '001', 0, 0),
  ('001', '    9901', 2, 2, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 12, 'FORN-M', 'A', 2, 1, 2, 62, 124, '001', 0, 0),
  ('001', '    9902', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A', 1, 1, 1, 62, 62, '001', 0, 0),
  ('001', '    9903', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    5', 100, 31, 'MEI500-UN', 'E', 5, 1, 5, 4, 20, '001', 0, 0),
  ('001', '    9904', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    3', 100, 100, 'BON300', 'A', 1, 1, 1, 15, 15, '001', 0, 0),
  ('001', '    9905', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    1', 1, 11, 'CAM100-PT-P', 'A', 1, 1, 1, 18, 18, '001', 0, 0);
INSERT INTO tt_usu (filusu, codusu, apeusu, csenha) VALUES
  ('001', '    93', 'RECEBEDORA', upper(md5('senha93'))),
  ('001', '    94', 'AUXILIAR', upper(md5('senha94')));
INSERT INTO user_permission (filusu, codusu, numper) VALUES ('001', '    93', 47);
)SQL";

// The stock and order tables a receipt must leave as they are.
const QString kIntocados =
    u"SELECT (SELECT count(*) FROM tt_lan) || '|' || (SELECT count(*) FROM tr_mov) || '|' || (SELECT COALESCE(sum(qtdest), 0) FROM tt_sal) || '|' ||"
    " (SELECT count(*) FROM tt_ipe) || '|' || (SELECT COALESCE(sum(qtdent), 0) FROM tt_ipe) || '|' ||"
    " (SELECT count(*) FROM tt_ped) || '|' || (SELECT string_agg(flgest, '' ORDER BY codfil, numped) FROM tt_ped)"_s;

bool algumaContem(const QStringList &textos, const QString &trecho)
{
    return std::any_of(textos.begin(), textos.end(), [&](const QString &t) { return t.contains(trecho); });
}

// The grade references, barcodes and label flags as they stand, put back at the end of a test
// that gives grade items new references (the other tests type the demo's codes), and the test's
// receipts removed; the references as they stood are read from teste_refs meanwhile.
class ReferenciasDeVolta {
public:
    explicit ReferenciasDeVolta(const QStringList &notas) : notas_(notas)
    {
        suite->Exec(u"CREATE TABLE teste_refs AS SELECT filmat, codmat, codcor, codtam, refpro FROM tt_gra;"
                    " CREATE TABLE teste_ean AS SELECT codean, filmat, codmat, codcor, codtam FROM tt_ean;"
                    " CREATE TABLE teste_pro AS SELECT filmat, codmat, etique FROM tt_pro"_s);
    }
    ~ReferenciasDeVolta()
    {
        QStringList notas;
        for (const QString &n : notas_)
            notas << u"'"_s + n.rightJustified(9, u' ') + u"'"_s;
        suite->Exec(uR"SQL(
DELETE FROM tt_irc WHERE (codfil, sequen) IN (SELECT codfil, sequen FROM tt_rcp WHERE numnot IN (%1));
DELETE FROM tt_rcp WHERE numnot IN (%1);
UPDATE tt_gra g SET refpro = NULL FROM teste_refs t
 WHERE (g.filmat, g.codmat, g.codcor, g.codtam) = (t.filmat, t.codmat, t.codcor, t.codtam) AND g.refpro IS DISTINCT FROM t.refpro;
UPDATE tt_gra g SET refpro = t.refpro FROM teste_refs t
 WHERE (g.filmat, g.codmat, g.codcor, g.codtam) = (t.filmat, t.codmat, t.codcor, t.codtam) AND g.refpro IS DISTINCT FROM t.refpro;
DELETE FROM tt_ean e WHERE NOT EXISTS (SELECT 1 FROM teste_ean t WHERE (t.codean, t.filmat, t.codmat, t.codcor, t.codtam)
                                                                    = (e.codean, e.filmat, e.codmat, e.codcor, e.codtam));
UPDATE tt_pro p SET etique = t.etique FROM teste_pro t WHERE (p.filmat, p.codmat) = (t.filmat, t.codmat);
DROP TABLE teste_refs; DROP TABLE teste_ean; DROP TABLE teste_pro;
)SQL"_s.arg(notas.join(u", "_s)));
    }
    Q_DISABLE_COPY_MOVE(ReferenciasDeVolta)

private:
    QStringList notas_;
};

} // namespace

class TelaRecepcao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = new DatabaseSuite(u"tela_recepcao"_s);
        for (const char *arquivo : kDemoCompras)
            suite->Exec(LeArquivoProjeto(u"db/demo/"_s + QString::fromLatin1(arquivo)));
        suite->Exec(QString::fromUtf8(kFixture));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
        papeis.reset();
    }
    void SetUp() override
    {
        InicializaSessao();
        DefineTipoBanco(1);
        FilialTrabalho = UsuarioFilial = FilialInstalacao = u"001"_s;
        UsuarioCodigo = u"     2"_s;
        UsuarioApelido = u"GERENTE"_s;
        PermissoesSessao.fill(true, NumeroPermissoes);
        achaPar = std::make_unique<TfrmAchaPar>();
        achaGra = std::make_unique<TfrmAchaGra>();
        achaRef = std::make_unique<TfrmAchaRef>();
        autoriza = std::make_unique<TfrmAutoriza>();
        SetModalRunner([this](QDialog &d) { return modal(d); });
    }
    void TearDown() override
    {
        frm.reset();
        dm.reset();
        SetModalRunner(nullptr);
        autoriza.reset();
        achaRef.reset();
        achaGra.reset();
        achaPar.reset();
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }

    int modal(QDialog &d)
    {
        dialogos << d.objectName();
        if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
            ++impressoes;
            if (imprimir)
                v->SpdBtnImprimir()->click();
            return int(QDialog::Accepted);
        }
        if (qobject_cast<QPrintDialog *>(&d))
            return int(QDialog::Accepted);
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d)) {
            errosBanco << f->TextoExibido();
            return int(QDialog::Accepted);
        }
        if (d.objectName() == u"frmAutoriza"_s && acaoAutorizacao) {
            d.show();
            QApplication::setActiveWindow(&d);
            acaoAutorizacao(d);
            const int r = d.result();
            d.hide();
            return r;
        }
        if (acaoDialogo)
            return acaoDialogo(d);
        return int(QDialog::Rejected);
    }

    void cria()
    {
        dm = std::make_unique<TdmRecProduto>(suite->Geral());
        frm = std::make_unique<TfrmRecProduto>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QApplication::processEvents();
    }
    template <typename T = QWidget> T *W(const char *nome) const
    {
        T *w = frm->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void tecla(Qt::Key k)
    {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco && frm->isAncestorOf(foco) ? foco : frm.get(), k);
        QApplication::processEvents();
    }
    void digita(const char *campo, const QString &texto)
    {
        QApplication::setActiveWindow(frm.get());
        auto *e = W<QLineEdit>(campo);
        e->setFocus();
        e->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
    }
    // The invoice's key as a clerk types it, each field left with Enter.
    void chave(const QString &codigo, const QString &serie, const QString &subserie, const QString &nota)
    {
        auto *cb = W<QComboBox>("EditFilial");
        cb->setCurrentIndex(cb->findData(u"001"_s));
        digita("ComboDlgFor", codigo);
        tecla(Qt::Key_Return);
        digita("edNroSerie", serie);
        tecla(Qt::Key_Return);
        digita("edSubserie", subserie);
        tecla(Qt::Key_Return);
        digita("edNroNota", nota);
        tecla(Qt::Key_Return);
    }
    // F2 on the cell of the row, the text typed, Enter.
    void celula(int linha, const char *campo, const QString &texto)
    {
        auto *grade = W<DBGrid>("gdItens");
        QApplication::setActiveWindow(frm.get());
        grade->setFocus();
        grade->setCurrentIndex(grade->model()->index(linha, grade->ColumnIndex(QString::fromLatin1(campo))));
        QTest::keyClick(grade, Qt::Key_F2);
        QLineEdit *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor)
            for (QLineEdit *e : grade->findChildren<QLineEdit *>())
                if (e->isVisible())
                    editor = e;
        ASSERT_NE(editor, nullptr) << campo;
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // "Inclui um item", the code typed into the new line and, when given, its quantity.
    void item(const QString &codigo, const QString &quantidade = QString())
    {
        W<QToolButton>("btIncluiItem")->click();
        const int linha = dm->Item->RecordCount() - 1;
        celula(linha, "CODBUS", codigo);
        if (!quantidade.isEmpty() && dm->Item->RecordCount() > linha)
            celula(linha, "QTDITE", quantidade);
    }
    void salva()
    {
        frm->findChild<QAction *>(u"MenuItemSalva"_s)->trigger();
        QApplication::processEvents();
    }
    QStringList Le(const QString &sql) { return LinhasSql(suite->Geral(), sql); }
    QString Um(const QString &sql)
    {
        const QStringList l = Le(sql);
        return l.isEmpty() ? QString() : l.first();
    }
    QStringList itens(const QStringList &campos = {u"NUMITE"_s, u"CODBUS"_s, u"QTDITE"_s})
    {
        QStringList r;
        Query &q = *dm->Item;
        const int atual = q.RecNo();
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList v;
            for (const QString &c : campos) {
                const Field &f = q.FieldByName(c);
                v << (f.IsNumeric() && !f.IsNull() ? QString::number(f.AsFloat()) : f.AsString().trimmed());
            }
            r << v.join(u'|');
        }
        if (atual > 0)
            q.SetRecNo(atual);
        return r;
    }
    QStringList mensagens()
    {
        const QStringList t = respostas.Texts();
        respostas.Clear();
        return t;
    }
    // A station of its own on the test database, for another clerk's work.
    std::unique_ptr<Connection> outraEstacao()
    {
        static int n = 0;
        auto c = std::make_unique<Connection>(u"OutraEstacaoRecepcao%1"_s.arg(++n));
        c->Open(testdb::params(suite->Name()));
        return c;
    }
    void naOutraEstacao(const QString &sql)
    {
        auto c = outraEstacao();
        c->ExecuteDirect(sql);
        c->Close();
    }

    std::unique_ptr<TfrmAchaPar> achaPar;
    std::unique_ptr<TfrmAchaGra> achaGra;
    std::unique_ptr<TfrmAchaRef> achaRef;
    std::unique_ptr<TfrmAutoriza> autoriza;
    std::unique_ptr<TdmRecProduto> dm;
    std::unique_ptr<TfrmRecProduto> frm;
    ScriptedAnswerer respostas;
    QStringList dialogos, errosBanco;
    int impressoes = 0;
    bool imprimir = false;
    std::function<void(QDialog &)> acaoAutorizacao;
    std::function<int(QDialog &)> acaoDialogo;

    // The one message of a save refused because item `item`'s new reference `referencia` is the
    // demo kit's.
    void ReferenciaTomadaPeloKit(int item, const QString &referencia)
    {
        const QStringList m = mensagens();
        ASSERT_EQ(m.size(), 1);
        EXPECT_TRUE(m.first().startsWith(u"No item nº%1 a referência %2"_s.arg(item).arg(referencia))) << m.first().toStdString();
        EXPECT_TRUE(m.first().contains(u" já é utilizada pelo produto: \r\nKIT CAMISETA E BONÉ"_s)) << m.first().toStdString();
    }

    // The order search ("Pedidos") answered as the clerk answers it: order `numped` of branch 001
    // typed, searched and confirmed; any other dialog rejected.
    void BuscaOPedido(const QString &numped)
    {
        acaoDialogo = [this, numped](QDialog &d) {
            auto *busca = qobject_cast<TfrmBuscaPedidos *>(&d);
            if (!busca)
                return int(QDialog::Rejected);
            Query &digitados = *dm->qrDin_BuscaVazia;
            digitados.Append();
            digitados.FieldByName(u"CODFIL"_s).SetValue(u"001"_s);
            digitados.FieldByName(u"NUMPED"_s).SetValue(numped);
            digitados.Post();
            busca->btPesquisaClick();
            busca->btConfirmaClick();
            return busca->result();
        };
    }
};

// ---------------------------------------------------------------- opening

// "Recepção" (Tag 239) opens the receiving screen itself, once: the item again brings the same
// screen back.
TEST_F(TelaRecepcao, MenuOpensTheReceivingScreenOnce)
{
    AmbienteShell ambiente;
    LoginPendente = false;
    RegisterPurchasingForms();
    TfrmMenu janela;
    janela.DefineEncerramento([] {});
    janela.resize(1366, 768);
    janela.show();
    QApplication::processEvents();
    janela.Menus()->AplicaLayout();
    janela.Menus()->AplicaPermissoes();
    QAction *item = janela.findChild<QAction *>(u"MenuRecepcao"_s);
    ASSERT_NE(item, nullptr);
    const auto telas = [&janela] {
        QList<QWidget *> lista;
        for (QMdiSubWindow *s : janela.AreaTrabalho()->subWindowList())
            if (s->widget() && s->widget()->objectName() == u"frmRecProduto"_s)
                lista << s->widget();
        return lista;
    };
    item->trigger();
    QApplication::processEvents();
    ASSERT_EQ(telas().size(), 1);
    EXPECT_TRUE(qobject_cast<TfrmRecProduto *>(telas().first()));
    EXPECT_EQ(telas().first()->windowTitle(), u"Recepção de Produtos"_s);
    item->trigger();
    QApplication::processEvents();
    EXPECT_EQ(telas().size(), 1);
    janela.AreaTrabalho()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---------------------------------------------------------------- the key

// The demo's receipt without subseries is found with the subseries left empty; "1" typed looks
// for "  1", another receipt of the same invoice number; a key without its number says so.
TEST_F(TelaRecepcao, TypedKeyFindsNullSubseriesAndPaddedOne)
{
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"9120"_s);
    ASSERT_TRUE(frm->EmEdicao());
    EXPECT_FALSE(dm->qrDin_Recepcao->FieldByName(u"SEQUEN"_s).AsString().trimmed().isEmpty());
    EXPECT_TRUE(dm->qrDin_Recepcao->FieldByName(u"SUBSER"_s).IsNull());
    EXPECT_EQ(itens(), (QStringList{u"1|CAL200-AZ-P|10"_s, u"2|CAL200-AZ-M|4"_s}));
    EXPECT_EQ(W<QSpinBox>("DBNUMVOL")->value(), 3);
    EXPECT_EQ(W<QLabel>("DBULTNOM")->text(), u"SERRA AZUL"_s);
    EXPECT_EQ(frm->Figura(), QString());
    frm->resize(1200, 520);
    SalvaTela(frm.get(), u"recepcao_produtos"_s);
    frm->BtnDesfazClick();
    ASSERT_FALSE(frm->EmEdicao());

    chave(u"102"_s, u"1"_s, u"1"_s, u"9120"_s);
    ASSERT_TRUE(frm->EmEdicao());
    EXPECT_EQ(dm->qrDin_Recepcao->FieldByName(u"SUBSER"_s).AsString(), u"  1"_s);
    EXPECT_EQ(itens(), QStringList{u"1|BON300|7"_s});
    frm->BtnDesfazClick();

    respostas.Clear();
    chave(u"102"_s, u"1"_s, QString(), QString());
    frm->LeRecepcao();
    EXPECT_FALSE(frm->EmEdicao());
    EXPECT_EQ(mensagens(), QStringList{u"Dados incompletos."_s});
}

// Shown, the receipt's grid has no editor open and the current first line shows its number. Counting the
// second line and then going to the observation puts the cursor back on the first item, the
// count kept.
TEST_F(TelaRecepcao, GridShowsItemNumbersAndLeavingItGoesToTheFirstItem)
{
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"9120"_s);
    ASSERT_TRUE(frm->EmEdicao());
    auto *grade = W<DBGrid>("gdItens");
    QApplication::processEvents();
    QStringList abertos;
    for (QWidget *w : grade->viewport()->findChildren<QWidget *>())
        if (w->isVisible())
            abertos << QString::fromLatin1(w->metaObject()->className()) + u':' + w->objectName();
    EXPECT_EQ(abertos, QStringList());
    const QModelIndex numero = grade->model()->index(0, grade->ColumnIndex(u"NUMITE"_s));
    EXPECT_EQ(numero.data().toString().trimmed(), u"1"_s);
    // the current line's number is painted in a text colour that stands out from its cell
    const QImage pintado = grade->viewport()->grab(grade->visualRect(numero).adjusted(2, 2, -2, -2)).toImage();
    int escuros = 0;
    for (int y = 0; y < pintado.height(); ++y)
        for (int x = 0; x < pintado.width(); ++x)
            escuros += QColor(pintado.pixel(x, y)).lightness() < 100 ? 1 : 0;
    EXPECT_GT(escuros, 0) << "the number of the current line does not show";

    celula(1, "QTDITE", u"6"_s);
    ASSERT_EQ(dm->Item->RecNo(), 2);
    QTest::mouseClick(W<QPlainTextEdit>("DBOBSERV")->viewport(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(W<QPlainTextEdit>("DBOBSERV")->hasFocus());
    EXPECT_EQ(dm->Item->RecNo(), 1);
    EXPECT_EQ(grade->currentIndex().row(), 0);
    EXPECT_EQ(itens(), (QStringList{u"1|CAL200-AZ-P|10"_s, u"2|CAL200-AZ-M|6"_s}));
    frm->BtnDesfazClick();
}

// ---------------------------------------------------------------- a new receipt

// A new invoice: the "new" picture; a code that finds nothing takes its line away; two items
// typed and counted; "Salva" stores the receipt under the database's number with the items
// 1 and 2, DATRCP from the station's clock, and moves no stock and no order.
TEST_F(TelaRecepcao, NewReceiptGetsTheDatabaseNumberItemsOneToNAndMovesNothing)
{
    const QString antes = Um(kIntocados);
    cria();
    const QDateTime relogio(QDate(2026, 3, 14), QTime(9, 30, 15));
    frm->Relogio = [relogio] { return relogio; };
    chave(u"102"_s, u"1"_s, QString(), u"88001"_s);
    ASSERT_TRUE(frm->EmEdicao());
    EXPECT_EQ(frm->Figura(), u"novo"_s);
    EXPECT_EQ(W<QToolButton>("BtnEncerra")->text(), u"E&ncerra"_s);
    item(u"NAOEXISTE99"_s);
    EXPECT_EQ(dm->Item->RecordCount(), 0);
    item(u"CAL200-AZ-P"_s, u"3"_s);
    item(u"MEI500-UN"_s, u"2"_s);
    EXPECT_EQ(itens(), (QStringList{u"1|CAL200-AZ-P|3"_s, u"2|MEI500-UN|2"_s}));
    EXPECT_EQ(dm->Item->FieldByName(u"DESMAT"_s).AsString(), u"MEIA ESPORTIVA"_s);
    // the volumes and the observation typed
    auto *volumes = W<QSpinBox>("DBNUMVOL");
    volumes->setFocus();
    volumes->selectAll();
    QTest::keyClicks(volumes, u"2"_s);
    auto *observacao = W<QPlainTextEdit>("DBOBSERV");
    observacao->setFocus();
    QTest::keyClicks(observacao, u"Caixa {2} aberta"_s);
    respostas.Clear();
    salva();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_FALSE(frm->EmEdicao());
    const QString numero = Um(u"SELECT trim(sequen) FROM tt_rcp WHERE numnot = '    88001'"_s);
    EXPECT_EQ(Um(u"SELECT last_value::text FROM sq_rcp"_s), numero);
    EXPECT_EQ(Le(u"SELECT codfil || '|' || flgest || '|' || to_char(datrcp, 'YYYY-MM-DD HH24:MI:SS') || '|' || "
                 "COALESCE(subser, '<nulo>') || '|' || codusu FROM tt_rcp WHERE numnot = '    88001'"_s),
              QStringList{u"001|A|2026-03-14 09:30:15|<nulo>|     2"_s});
    EXPECT_EQ(Le(u"SELECT numite || '|' || codbus || '|' || qtdite::float FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen)"
                 " WHERE rcp.numnot = '    88001' ORDER BY numite"_s),
              (QStringList{u"1|CAL200-AZ-P|3"_s, u"2|MEI500-UN|2"_s}));
    EXPECT_EQ(Um(u"SELECT numvol::text FROM tt_rcp WHERE numnot = '    88001'"_s), u"2"_s);
    const QString rtf = Um(u"SELECT observ FROM tt_rcp WHERE numnot = '    88001'"_s);
    EXPECT_TRUE(rtf.startsWith(u"{\\rtf"_s)) << rtf.toStdString();
    EXPECT_EQ(RTFParaTextoEdicao(rtf), u"Caixa {2} aberta"_s);
    EXPECT_EQ(Um(kIntocados), antes);
    EXPECT_EQ(impressoes, 0);
}

// Closing asks for every quantity (the item with 0 listed, the receipt still open); closed, the
// next save stores it closed, also when it was never saved before; releasing needs a supervisor
// with permission 47, whom it records; a denied release leaves it closed.
TEST_F(TelaRecepcao, CloseNeedsQuantitiesReleaseNeedsPermission47AndNewClosedReceiptStaysClosed)
{
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88002"_s);
    item(u"CAL200-AZ-M"_s, u"1"_s);
    item(u"CAM100-BR-M"_s);
    respostas.Clear();
    tecla(Qt::Key_F6);
    EXPECT_EQ(mensagens(), QStringList{u"\n\rInforme a quantidade para o item nº 2!"_s});
    EXPECT_EQ(dm->Estado(), QString());
    celula(1, "QTDITE", u"4"_s);
    tecla(Qt::Key_F6);
    EXPECT_EQ(dm->Estado(), u"E"_s);
    EXPECT_EQ(W<QToolButton>("BtnEncerra")->text(), u"&Libera"_s);
    EXPECT_FALSE(W<QToolButton>("btIncluiItem")->isEnabled());
    EXPECT_FALSE(W<QToolButton>("OkBtn")->isEnabled());
    // the save of a closed receipt is reached through the closing question
    respostas.Queue(mb::IDYES);
    EXPECT_TRUE(frm->FormCloseQuery());
    EXPECT_EQ(Um(u"SELECT flgest FROM tt_rcp WHERE numnot = '    88002'"_s), u"E"_s);

    // opened again: a person without 47 is refused, then the supervisor releases it
    frm->BtnDesfazClick();
    chave(u"102"_s, u"1"_s, QString(), u"88002"_s);
    ASSERT_EQ(dm->Estado(), u"E"_s);
    EXPECT_EQ(frm->Figura(), u"encerrado"_s);
    const auto nomeESenha = [](const QString &nome, const QString &senha) {
        return [=](QDialog &d) {
            for (auto [campo, texto] : {std::pair{"edNome", nome}, std::pair{"edSenha", senha}}) {
                auto *e = d.findChild<QLineEdit *>(QLatin1String(campo));
                e->setFocus();
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Delete);
                QTest::keyClicks(e, texto);
            }
            QTest::keyClick(d.findChild<QLineEdit *>(u"edSenha"_s), Qt::Key_Return);
        };
    };
    PermissoesSessao.fill(false, NumeroPermissoes);
    acaoAutorizacao = nomeESenha(u"AUXILIAR"_s, u"senha94"_s);
    respostas.Clear();
    tecla(Qt::Key_F6);
    EXPECT_TRUE(algumaContem(mensagens(), u"Desbloqueio não autorizado!"_s));
    EXPECT_EQ(dm->Estado(), u"E"_s);
    acaoAutorizacao = nomeESenha(u"RECEBEDORA"_s, u"senha93"_s);
    respostas.Clear();
    tecla(Qt::Key_F6);
    EXPECT_EQ(dm->Estado(), u"A"_s) << mensagens().join(u'/').toStdString();
    EXPECT_TRUE(W<QToolButton>("OkBtn")->isEnabled());
    salva();
    EXPECT_EQ(Le(u"SELECT flgest || '|' || filsup || '|' || trim(codsup) FROM tt_rcp WHERE numnot = '    88002'"_s),
              QStringList{u"A|001|93"_s});
}

// ---------------------------------------------------------------- checks of the save

// Each check stops the save before anything is written, its message naming the item.
TEST_F(TelaRecepcao, SaveChecksStopBeforeWriting)
{
    cria();
    // a product without decimals counted 2.5
    chave(u"102"_s, u"1"_s, QString(), u"88003"_s);
    item(u"CAL200-AZ-P"_s, u"2,5"_s);
    ASSERT_DOUBLE_EQ(dm->Item->FieldByName(u"QTDITE"_s).AsFloat(), 2.5);
    respostas.Clear();
    salva();
    EXPECT_EQ(mensagens(), QStringList{u"Quantidade não pode ter decimais no item nº 1!"_s});
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_rcp WHERE numnot = '    88003'"_s), u"0"_s);
    celula(0, "QTDITE", u"2"_s);

    // one new reference typed for two different items
    item(u"CAL200-AZ-M"_s, u"1"_s);
    celula(0, "NOVAREF", u"NOVA-88003"_s);
    celula(1, "NOVAREF", u"NOVA-88003"_s);
    const QString refs = Um(u"SELECT string_agg(refpro, ',' ORDER BY codtam) FROM tt_gra WHERE codmat = '    2'"_s);
    tecla(Qt::Key_F12);
    EXPECT_EQ(mensagens(), QStringList{u"A Nova referência NOVA-88003 está repetida para itens diferentes!"_s});
    EXPECT_EQ(Um(u"SELECT string_agg(refpro, ',' ORDER BY codtam) FROM tt_gra WHERE codmat = '    2'"_s), refs);

    // a new reference that is another item's barcode
    const QString barras = Um(u"SELECT codean FROM tt_ean WHERE codmat = '    3' ORDER BY sequen LIMIT 1"_s);
    celula(1, "NOVAREF", barras);
    tecla(Qt::Key_F12);
    EXPECT_EQ(mensagens(), QStringList{u"Referência repetida: \r\n\"BONÉ - ABA CURVA AJUSTÁVEL - ÚNICO - ÚNICO\", Código: 001-3"_s});
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_rcp WHERE numnot = '    88003'"_s), u"0"_s);
    EXPECT_TRUE(frm->EmEdicao());
}

// Two lines of one item with the same new reference: the reference changes once, the old one
// is kept once as a barcode (USOEAN 0), the product's label flag goes to 0.
TEST_F(TelaRecepcao, TwoLinesOfOneItemWithOneNewReferenceChangeItOnce)
{
    suite->Exec(u"UPDATE tt_pro SET etique = 1 WHERE codmat = '    5'"_s);
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88004"_s);
    item(u"MEI500-UN"_s, u"1"_s);
    item(u"MEI500-UN"_s, u"2"_s);
    celula(0, "NOVAREF", u"MEIA-NOVA-UN"_s);
    celula(1, "NOVAREF", u"MEIA-NOVA-UN"_s);
    respostas.Clear();
    salva();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(Um(u"SELECT refpro FROM tt_gra WHERE codmat = '    5' AND codtam = 31"_s), u"MEIA-NOVA-UN"_s);
    EXPECT_EQ(Le(u"SELECT usoean::text FROM tt_ean WHERE codean = 'MEI500-UN'"_s), QStringList{u"0"_s});
    EXPECT_EQ(Um(u"SELECT etique::text FROM tt_pro WHERE codmat = '    5'"_s), u"0"_s);
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen) WHERE rcp.numnot = '    88004'"_s),
              u"2"_s);
}

// What OK refuses, the closing question's "Sim" refuses alike, before anything is written, and
// the screen stays open with the receipt: a new reference that is another item's barcode, one
// new reference for two items, two new references for one grade item (the first would be lost
// under the second), and a closed receipt with a line of quantity 0 (a closed receipt is saved
// only from the closing question).
TEST_F(TelaRecepcao, OkAndTheClosingQuestionRefuseAlike)
{
    const QString barras = Um(u"SELECT codean FROM tt_ean WHERE codmat = '    3' ORDER BY sequen LIMIT 1"_s);
    BuscaOPedido(u"9902"_s);
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QString mensagem;
        bool soFechando;   // OK is not offered
    };
    const Caso casos[] = {
        {"another item's barcode",
         [&] {
             item(u"CAL200-AZ-P"_s, u"1"_s);
             celula(0, "NOVAREF", barras);
         },
         u"Referência repetida: \r\n\"BONÉ - ABA CURVA AJUSTÁVEL - ÚNICO - ÚNICO\", Código: 001-3"_s, false},
        {"one new reference for two items",
         [&] {
             item(u"CAL200-AZ-P"_s, u"1"_s);
             item(u"CAL200-AZ-M"_s, u"1"_s);
             celula(0, "NOVAREF", u"NOVA-88020"_s);
             celula(1, "NOVAREF", u"NOVA-88020"_s);
         },
         u"A Nova referência NOVA-88020 está repetida para itens diferentes!"_s, false},
        {"two new references for one grade item",
         [&] {
             item(u"MEI500-UN"_s, u"1"_s);
             item(u"MEI500-UN"_s, u"2"_s);
             celula(0, "NOVAREF", u"MEIA-A"_s);
             celula(1, "NOVAREF", u"MEIA-B"_s);
         },
         u"Foram informadas duas novas referências para o mesmo produto: MEIA-A no item nº 1 e MEIA-B no item "
         "nº 2. Informe apenas uma."_s,
         false},
        {"a closed receipt with a line of quantity 0",
         [&] {
             item(u"CAM100-BR-M"_s, u"1"_s);
             tecla(Qt::Key_F6);
             ASSERT_EQ(dm->Estado(), u"E"_s);
             W<QToolButton>("btnPedidos")->click();
             ASSERT_EQ(dm->Item->RecordCount(), 2);
         },
         u"\r\nInforme a quantidade para o item nº 2!"_s, true},
    };
    cria();
    int nota = 88020;
    for (const Caso &c : casos) {
        for (const bool fechando : {false, true}) {
            if (!fechando && c.soFechando)
                continue;
            SCOPED_TRACE(std::string(c.nota) + (fechando ? " (closing)" : " (OK)"));
            const QString numero = QString::number(++nota);
            chave(u"102"_s, u"1"_s, QString(), numero);
            c.prepara();
            const QString referencias = Um(u"SELECT string_agg(refpro, ',' ORDER BY refpro) FROM tt_gra"_s);
            respostas.Clear();
            if (fechando) {
                respostas.Queue(mb::IDYES);
                frm->close();
                QApplication::processEvents();
                EXPECT_EQ(mensagens(), (QStringList{u"Dados alterados. Salvar alterações antes de fechar ?"_s, c.mensagem}));
                EXPECT_TRUE(frm->isVisible());
            } else {
                tecla(Qt::Key_F12);
                EXPECT_EQ(mensagens(), QStringList{c.mensagem});
            }
            EXPECT_TRUE(frm->EmEdicao());
            EXPECT_EQ(Um(u"SELECT count(*) FROM tt_rcp WHERE numnot = '%1'"_s.arg(numero, 9)), u"0"_s);
            EXPECT_EQ(Um(u"SELECT string_agg(refpro, ',' ORDER BY refpro) FROM tt_gra"_s), referencias);
            respostas.Queue(mb::IDYES);
            frm->BtnDesfazClick();
            respostas.Clear();
        }
    }
}

// A new reference longer than a grade reference holds is refused as it is typed, the column
// named; the cell keeps what it had.
TEST_F(TelaRecepcao, NewReferenceLongerThanTheColumnIsRefusedAsTyped)
{
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88030"_s);
    item(u"CAL200-AZ-P"_s, u"1"_s);
    respostas.Clear();
    celula(0, "NOVAREF", u"REFERENCIA-NOVA-LONGA-DEMAIS"_s);
    EXPECT_EQ(mensagens(), QStringList{u"A \"Nova Referência\" aceita no máximo 20 caracteres; foram digitados 28."_s});
    EXPECT_EQ(itens({u"CODBUS"_s, u"NOVAREF"_s}), QStringList{u"CAL200-AZ-P|"_s});
    // twenty characters are taken and saved
    celula(0, "NOVAREF", u"REFERENCIA-DE-20-LET"_s);
    EXPECT_EQ(mensagens(), QStringList());
    salva();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(Um(u"SELECT refpro FROM tt_gra WHERE codmat = '    2' AND codtam = 11"_s), u"REFERENCIA-DE-20-LET"_s);
    suite->Exec(u"UPDATE tt_gra SET refpro = 'CAL200-AZ-P' WHERE codmat = '    2' AND codtam = 11;"
                " DELETE FROM tt_ean WHERE codean = 'CAL200-AZ-P'"_s);
}

// ---------------------------------------------------------------- two stations, failures

// The same invoice typed at two stations: the other station's save of it is still open when
// this one saves; this save waits for it on the invoice (seen in pg_locks), then says the
// invoice was registered at another station, nothing written here and the edits kept.
TEST_F(TelaRecepcao, OneInvoiceSavedAtTwoStationsTellsTheSecond)
{
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88031"_s);
    item(u"CAM100-PT-G"_s, u"3"_s);
    const int minhaSessao = suite->Geral().BackendPid();
    auto gravando = std::make_shared<std::promise<void>>();
    std::future<void> gravou = gravando->get_future();
    testdb::OutraSessao outra(suite->Name(), [minhaSessao, gravando](Connection &c) {
        c.StartTransaction();
        Query insere(&c);
        insere.SQL().SetText(u"INSERT INTO tt_rcp (codfil, filfor, codfor, tipfor, codser, subser, numnot, datrcp,"
                             " filusu, codusu, numvol) VALUES ('001', '001', '   102', 'F', '1', NULL, '    88031',"
                             " localtimestamp(0), '001', '     2', 5)"_s);
        insere.ExecSQL();
        gravando->set_value();
        // commits once this station's save waits for the invoice
        return ComprometeQuandoEsperar(c, minhaSessao);
    });
    gravou.wait();
    respostas.Clear();
    errosBanco.clear();
    salva();
    EXPECT_EQ(outra.Resultado(), u"esperou"_s);
    EXPECT_EQ(mensagens(), QStringList{kNotaJaRegistrada});
    EXPECT_EQ(errosBanco, QStringList());
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(itens(), QStringList{u"1|CAM100-PT-G|3"_s});
    EXPECT_EQ(Le(u"SELECT numvol || '|' || (SELECT count(*) FROM tt_irc irc WHERE irc.codfil = rcp.codfil"
                 " AND irc.sequen = rcp.sequen) FROM tt_rcp rcp WHERE numnot = '    88031'"_s),
              QStringList{u"5|0"_s});
}

// Another station saves the receipt after this one opened it: the save stops with our message,
// nothing written, the edits kept; the same for a receipt deleted there.
TEST_F(TelaRecepcao, ReceiptSavedOrDeletedAtAnotherStationStopsTheSave)
{
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88005"_s);
    item(u"CAM100-BR-M"_s, u"1"_s);
    salva();
    ASSERT_FALSE(frm->EmEdicao());
    chave(u"102"_s, u"1"_s, QString(), u"88005"_s);
    celula(0, "QTDITE", u"5"_s);
    naOutraEstacao(u"UPDATE tt_irc SET qtdite = 9 WHERE (codfil, sequen) IN "
                   "(SELECT codfil, sequen FROM tt_rcp WHERE numnot = '    88005')"_s);
    respostas.Clear();
    salva();
    EXPECT_EQ(mensagens(), QStringList{kRecepcaoAlterada});
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(itens(), QStringList{u"1|CAM100-BR-M|5"_s});
    EXPECT_EQ(Um(u"SELECT qtdite::float FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen)"
                 " WHERE rcp.numnot = '    88005'"_s),
              u"9"_s);

    // the header changed there (volumes), then the receipt deleted there
    frm->BtnDesfazClick();
    chave(u"102"_s, u"1"_s, QString(), u"88005"_s);
    respostas.Clear();
    W<QSpinBox>("DBNUMVOL")->setValue(4);
    naOutraEstacao(u"UPDATE tt_rcp SET numvol = 2 WHERE numnot = '    88005'"_s);
    salva();
    EXPECT_EQ(mensagens(), QStringList{kRecepcaoAlterada});
    naOutraEstacao(u"DELETE FROM tt_irc WHERE (codfil, sequen) IN (SELECT codfil, sequen FROM tt_rcp WHERE numnot = '    88005');"
                   "DELETE FROM tt_rcp WHERE numnot = '    88005'"_s);
    salva();
    EXPECT_EQ(mensagens(), QStringList{kRecepcaoAlterada});
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_rcp WHERE numnot = '    88005'"_s), u"0"_s);
}

// Two saves at once: the other station's save holds the receipt when this one starts; this save
// waits for it (its wait seen in pg_locks: a row wait is a wait for the other transaction, which
// has no database of its own there, so the session alone is looked for), then finds the receipt
// changed and stops, nothing written, the edits kept.
TEST_F(TelaRecepcao, SaveWaitingForAnotherStationsSaveFindsTheReceiptChanged)
{
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88011"_s);
    item(u"CAM100-PT-M"_s, u"1"_s);
    salva();
    chave(u"102"_s, u"1"_s, QString(), u"88011"_s);
    celula(0, "QTDITE", u"3"_s);
    const int minhaSessao = suite->Geral().BackendPid();
    auto segurando = std::make_shared<std::promise<void>>();
    std::future<void> segura = segurando->get_future();
    testdb::OutraSessao outra(suite->Name(), [minhaSessao, segurando](Connection &c) {
        c.StartTransaction();
        Query atualiza(&c);
        atualiza.SQL().SetText(u"UPDATE tt_rcp SET numvol = 7 WHERE numnot = '    88011'"_s);
        atualiza.ExecSQL();
        segurando->set_value();
        // commits once this station's save waits for the row
        return ComprometeQuandoEsperar(c, minhaSessao);
    });
    segura.wait();
    respostas.Clear();
    salva();
    EXPECT_EQ(outra.Resultado(), u"esperou"_s);
    EXPECT_EQ(mensagens(), QStringList{kRecepcaoAlterada});
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(itens(), QStringList{u"1|CAM100-PT-M|3"_s});
    EXPECT_EQ(Le(u"SELECT rcp.numvol || '|' || irc.qtdite::float FROM tt_rcp rcp JOIN tt_irc irc USING (codfil, sequen)"
                 " WHERE rcp.numnot = '    88011'"_s),
              QStringList{u"7|1"_s});
}

// A failure at the last item's write rolls the whole save back (the new reference too), keeps
// every edit, new lines included, and shows the database-error form; once the cause is gone a
// second save writes each row once.
TEST_F(TelaRecepcao, FailureAtLastItemRollsBackKeepsEditsAndRetryWritesOnce)
{
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88006"_s);
    item(u"CAL200-AZ-G"_s, u"1"_s);
    item(u"CAM100-BR-G"_s, u"2"_s);
    item(u"CAM100-PT-G"_s, u"3"_s);
    celula(0, "NOVAREF", u"CAL-NOVA-G"_s);
    suite->Exec(u"CREATE FUNCTION teste_falha_irc() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN IF NEW.numite = 3 THEN RAISE EXCEPTION 'falha de teste' USING ERRCODE = 'P0001'; END IF; "
                "RETURN NEW; END $$; "
                "CREATE TRIGGER tg_teste_falha_irc BEFORE INSERT ON tt_irc FOR EACH ROW EXECUTE FUNCTION teste_falha_irc()"_s);
    errosBanco.clear();
    salva();
    suite->Exec(u"DROP TRIGGER tg_teste_falha_irc ON tt_irc; DROP FUNCTION teste_falha_irc()"_s);
    EXPECT_EQ(errosBanco.size(), 1);
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_rcp WHERE numnot = '    88006'"_s), u"0"_s);
    EXPECT_EQ(Um(u"SELECT refpro FROM tt_gra WHERE codmat = '    2' AND codtam = 13"_s), u"CAL200-AZ-G"_s);
    EXPECT_EQ(itens({u"CODBUS"_s, u"QTDITE"_s, u"NOVAREF"_s}),
              (QStringList{u"CAL200-AZ-G|1|CAL-NOVA-G"_s, u"CAM100-BR-G|2|"_s, u"CAM100-PT-G|3|"_s}));

    salva();
    EXPECT_FALSE(frm->EmEdicao());
    EXPECT_EQ(Le(u"SELECT numite || '|' || codbus FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen)"
                 " WHERE rcp.numnot = '    88006' ORDER BY numite"_s),
              (QStringList{u"1|CAL200-AZ-G"_s, u"2|CAM100-BR-G"_s, u"3|CAM100-PT-G"_s}));
    EXPECT_EQ(Um(u"SELECT refpro FROM tt_gra WHERE codmat = '    2' AND codtam = 13"_s), u"CAL-NOVA-G"_s);
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_ean WHERE codean = 'CAL200-AZ-G'"_s), u"1"_s);
}

// A save asks the server as often for a receipt of six lines as for one of two: six new
// references (each old one kept as a barcode, the products' label flag cleared) and six new
// items, then the same receipts saved again with every quantity changed.
TEST_F(TelaRecepcao, SaveAsksTheServerTheSameWhateverTheNumberOfLines)
{
    const ReferenciasDeVolta volta({u"88101"_s, u"88102"_s, u"88103"_s});
    suite->Exec(u"UPDATE tt_pro SET etique = 1 WHERE codmat IN ('    1', '    2', '    5')"_s);
    cria();
    const auto idas = [&] {
        const quint64 antes = suite->Geral().RoundTrips() + suite->Db().RoundTrips();
        respostas.Clear();
        errosBanco.clear();
        EXPECT_TRUE(frm->SalvaRecepcao());
        const quint64 n = suite->Geral().RoundTrips() + suite->Db().RoundTrips() - antes;
        EXPECT_EQ(mensagens() + errosBanco, QStringList());
        EXPECT_FALSE(frm->EmEdicao());
        return n;
    };
    // a new receipt, each line a new reference
    const auto nova = [&](const QString &nota, const QStringList &codigos) {
        chave(u"102"_s, u"1"_s, QString(), nota);
        for (int i = 0; i < codigos.size(); ++i) {
            item(codigos.at(i), QString::number(i + 1));
            celula(i, "NOVAREF", u"RT%1-%2"_s.arg(nota).arg(i + 1));
        }
        return idas();
    };
    // a stored receipt, each quantity raised by 10
    const auto outraVez = [&](const QString &nota, int linhas) {
        chave(u"102"_s, u"1"_s, QString(), nota);
        for (int i = 0; i < linhas; ++i)
            celula(i, "QTDITE", QString::number(i + 11));
        return idas();
    };
    nova(u"88101"_s, {u"CAM100-PT-P"_s, u"MEI500-UN"_s});   // the save's statements prepared
    outraVez(u"88101"_s, 2);
    const quint64 duas = nova(u"88102"_s, {u"CAL200-AZ-P"_s, u"CAL200-AZ-M"_s});
    const QStringList seisCodigos = {u"CAL200-AZ-G"_s, u"CAM100-BR-P"_s, u"CAM100-BR-M"_s,
                                     u"CAM100-BR-G"_s, u"CAM100-PT-M"_s, u"CAM100-PT-G"_s};
    const quint64 seis = nova(u"88103"_s, seisCodigos);
    EXPECT_EQ(seis, duas);
    EXPECT_EQ(outraVez(u"88103"_s, 6), outraVez(u"88102"_s, 2));

    QStringList esperado;
    for (int i = 0; i < seisCodigos.size(); ++i)
        esperado << u"%1|%2|%3"_s.arg(i + 1).arg(seisCodigos.at(i)).arg(i + 11);
    EXPECT_EQ(Le(u"SELECT numite || '|' || codbus || '|' || qtdite::float FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen)"
                 " WHERE rcp.numnot = '    88103' ORDER BY numite"_s),
              esperado);
    // each grade item's reference before the save a new barcode of it (USOEAN 0)
    const QStringList barras = Le(
        u"SELECT ean.codean || '|' || gra.refpro FROM tt_ean ean JOIN tt_gra gra USING (filmat, codmat, codcor, codtam)"
        " WHERE gra.refpro LIKE 'RT88103-%' AND ean.usoean = 0 AND NOT EXISTS (SELECT 1 FROM teste_ean t"
        " WHERE (t.codean, t.filmat, t.codmat, t.codcor, t.codtam) = (ean.codean, ean.filmat, ean.codmat, ean.codcor, ean.codtam))"
        " ORDER BY gra.refpro"_s);
    EXPECT_EQ(barras.size(), 6);
    EXPECT_EQ(barras, Le(u"SELECT t.refpro || '|' || gra.refpro FROM tt_gra gra JOIN teste_refs t USING (filmat, codmat, codcor, codtam)"
                         " WHERE gra.refpro LIKE 'RT88103-%' ORDER BY gra.refpro"_s));
    EXPECT_EQ(Le(u"SELECT codmat || '|' || etique FROM tt_pro WHERE codmat IN ('    1', '    2', '    5') ORDER BY codmat"_s),
              (QStringList{u"    1|0"_s, u"    2|0"_s, u"    5|0"_s}));
}

// A stored receipt with its second line deleted, its last one changed and a line added: the
// lines after the deleted one move up a number, the new one takes the last.
TEST_F(TelaRecepcao, DeletedChangedAndAddedLinesOfAStoredReceiptSaveInGridOrder)
{
    const ReferenciasDeVolta volta({u"88111"_s});
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88111"_s);
    item(u"CAL200-AZ-P"_s, u"1"_s);
    item(u"CAL200-AZ-M"_s, u"2"_s);
    item(u"CAM100-BR-G"_s, u"3"_s);
    item(u"CAM100-PT-G"_s, u"4"_s);
    respostas.Clear();
    salva();
    ASSERT_FALSE(frm->EmEdicao());
    chave(u"102"_s, u"1"_s, QString(), u"88111"_s);
    ASSERT_EQ(itens(), (QStringList{u"1|CAL200-AZ-P|1"_s, u"2|CAL200-AZ-M|2"_s, u"3|CAM100-BR-G|3"_s, u"4|CAM100-PT-G|4"_s}));
    auto *grade = W<DBGrid>("gdItens");
    grade->setFocus();
    grade->setCurrentIndex(grade->model()->index(1, grade->ColumnIndex(u"CODBUS"_s)));
    W<QToolButton>("btExcluiItem")->click();
    QApplication::processEvents();
    celula(2, "QTDITE", u"7"_s);
    item(u"MEI500-UN"_s, u"5"_s);
    respostas.Clear();
    errosBanco.clear();
    salva();
    EXPECT_EQ(mensagens() + errosBanco, QStringList());
    EXPECT_FALSE(frm->EmEdicao());
    EXPECT_EQ(Le(u"SELECT numite || '|' || codbus || '|' || qtdite::float FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen)"
                 " WHERE rcp.numnot = '    88111' ORDER BY numite"_s),
              (QStringList{u"1|CAL200-AZ-P|1"_s, u"2|CAM100-BR-G|3"_s, u"3|CAM100-PT-G|7"_s, u"4|MEI500-UN|5"_s}));
}

// A commit the database refuses (a check deferred to the end of the transaction) after a
// stored receipt's lines were removed, renumbered, changed and added and a new reference
// written: nothing stays written, every edit stays on screen, and once the cause is gone the
// next save writes each row once.
TEST_F(TelaRecepcao, RefusedCommitKeepsEveryEditAndTheRetryWritesEachRowOnce)
{
    const ReferenciasDeVolta volta({u"88114"_s});
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88114"_s);
    item(u"CAL200-AZ-P"_s, u"1"_s);
    item(u"CAL200-AZ-M"_s, u"2"_s);
    item(u"CAM100-BR-M"_s, u"3"_s);
    respostas.Clear();
    salva();
    ASSERT_FALSE(frm->EmEdicao());
    const QString linhas = u"SELECT numite || '|' || codbus || '|' || qtdite::float FROM tt_irc irc JOIN tt_rcp rcp"
                           " USING (codfil, sequen) WHERE rcp.numnot = '    88114' ORDER BY numite"_s;
    const QStringList gravadas = Le(linhas);
    ASSERT_EQ(gravadas, (QStringList{u"1|CAL200-AZ-P|1"_s, u"2|CAL200-AZ-M|2"_s, u"3|CAM100-BR-M|3"_s}));

    chave(u"102"_s, u"1"_s, QString(), u"88114"_s);
    auto *grade = W<DBGrid>("gdItens");
    grade->setFocus();
    grade->setCurrentIndex(grade->model()->index(0, grade->ColumnIndex(u"CODBUS"_s)));
    W<QToolButton>("btExcluiItem")->click();
    QApplication::processEvents();
    celula(1, "QTDITE", u"8"_s);
    celula(1, "NOVAREF", u"RECUSA-88114"_s);
    item(u"CAM100-PT-P"_s, u"4"_s);
    suite->Exec(u"CREATE FUNCTION teste_recusa_irc() RETURNS trigger LANGUAGE plpgsql AS"
                " $$ BEGIN RAISE EXCEPTION 'recusa no commit' USING ERRCODE = 'P0001'; END $$;"
                " CREATE CONSTRAINT TRIGGER tg_teste_recusa_irc AFTER INSERT OR UPDATE OR DELETE ON tt_irc"
                " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION teste_recusa_irc()"_s);
    respostas.Clear();
    errosBanco.clear();
    salva();
    suite->Exec(u"DROP TRIGGER tg_teste_recusa_irc ON tt_irc; DROP FUNCTION teste_recusa_irc()"_s);
    EXPECT_EQ(errosBanco.size(), 1);
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(Le(linhas), gravadas);
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_gra WHERE refpro = 'RECUSA-88114'"_s), u"0"_s);
    EXPECT_EQ(itens({u"CODBUS"_s, u"QTDITE"_s, u"NOVAREF"_s}),
              (QStringList{u"CAL200-AZ-M|2|"_s, u"CAM100-BR-M|8|RECUSA-88114"_s, u"CAM100-PT-P|4|"_s}));

    respostas.Clear();
    errosBanco.clear();
    salva();
    EXPECT_EQ(mensagens() + errosBanco, QStringList());
    EXPECT_FALSE(frm->EmEdicao());
    EXPECT_EQ(Le(linhas), (QStringList{u"1|CAL200-AZ-M|2"_s, u"2|CAM100-BR-M|8"_s, u"3|CAM100-PT-P|4"_s}));
    EXPECT_EQ(Le(u"SELECT e.codean FROM tt_ean e JOIN tt_gra g USING (filmat, codmat, codcor, codtam)"
                 " WHERE g.refpro = 'RECUSA-88114' AND NOT EXISTS (SELECT 1 FROM teste_ean t WHERE (t.codean, t.filmat,"
                 " t.codmat, t.codcor, t.codtam) = (e.codean, e.filmat, e.codmat, e.codcor, e.codtam))"_s),
              QStringList{u"CAM100-BR-M"_s});
}

// The new references of a receipt are written together: one taken at another station after
// the check, on the second of three lines, still names that line's item, and nothing is
// written.
TEST_F(TelaRecepcao, ReferenceTakenOnALaterLineNamesThatLineAndWritesNothing)
{
    const ReferenciasDeVolta volta({u"88112"_s});
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88112"_s);
    item(u"CAM100-BR-P"_s, u"1"_s);
    item(u"CAM100-BR-M"_s, u"1"_s);
    item(u"CAM100-BR-G"_s, u"1"_s);
    celula(0, "NOVAREF", u"LIVRE-88112-1"_s);
    celula(1, "NOVAREF", u"TOMADA-88112"_s);
    celula(2, "NOVAREF", u"LIVRE-88112-3"_s);
    naOutraEstacao(u"UPDATE tt_gra SET refpro = 'TOMADA-88112' WHERE codmat = '    4'"_s);
    respostas.Clear();
    EXPECT_FALSE(frm->SalvaRecepcao());
    ASSERT_NO_FATAL_FAILURE(ReferenciaTomadaPeloKit(2, u"TOMADA-88112"_s));
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_gra WHERE refpro LIKE 'LIVRE-88112%'"_s), u"0"_s);
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_rcp WHERE numnot = '    88112'"_s), u"0"_s);
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(itens({u"CODBUS"_s, u"NOVAREF"_s}),
              (QStringList{u"CAM100-BR-P|LIVRE-88112-1"_s, u"CAM100-BR-M|TOMADA-88112"_s, u"CAM100-BR-G|LIVRE-88112-3"_s}));
}

// A grade item given two new references (past OK's check) ends with the later one, its old
// reference kept once as a barcode and the earlier one nowhere, as line after line gives them.
TEST_F(TelaRecepcao, GradeItemGivenTwoNewReferencesEndsWithTheLater)
{
    const ReferenciasDeVolta volta({u"88113"_s});
    cria();
    const QString grade = u"FROM tt_gra WHERE codmat = '    1' AND codcor = (SELECT codcor FROM teste_refs"
                          " WHERE refpro = 'CAM100-PT-M') AND codtam = (SELECT codtam FROM teste_refs WHERE refpro = 'CAM100-PT-M')"_s;
    chave(u"102"_s, u"1"_s, QString(), u"88113"_s);
    item(u"CAM100-PT-M"_s, u"1"_s);
    item(u"CAM100-PT-M"_s, u"2"_s);
    celula(0, "NOVAREF", u"PRIMEIRA-88113"_s);
    celula(1, "NOVAREF", u"SEGUNDA-88113"_s);
    respostas.Clear();
    errosBanco.clear();
    EXPECT_TRUE(frm->SalvaRecepcao());
    EXPECT_EQ(mensagens() + errosBanco, QStringList());
    EXPECT_EQ(Um(u"SELECT refpro "_s + grade), u"SEGUNDA-88113"_s);
    EXPECT_EQ(Le(u"SELECT e.codean || '|' || e.usoean FROM tt_ean e JOIN tt_gra g USING (filmat, codmat, codcor, codtam)"
                 " WHERE g.refpro = 'SEGUNDA-88113' AND NOT EXISTS (SELECT 1 FROM teste_ean t WHERE (t.codean, t.filmat,"
                 " t.codmat, t.codcor, t.codtam) = (e.codean, e.filmat, e.codmat, e.codcor, e.codtam))"_s),
              QStringList{u"CAM100-PT-M|0"_s});
    EXPECT_EQ(Um(u"SELECT (SELECT count(*) FROM tt_gra WHERE refpro = 'PRIMEIRA-88113')"
                 " + (SELECT count(*) FROM tt_ean WHERE codean = 'PRIMEIRA-88113')"_s),
              u"0"_s);
}

// A reference another station took after the check: the constraint stops the save with the
// item and the product's name, nothing written, the edits kept.
TEST_F(TelaRecepcao, ReferenceTakenAtAnotherStationAfterTheCheckNamesTheItem)
{
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88007"_s);
    item(u"CAM100-BR-P"_s, u"1"_s);
    celula(0, "NOVAREF", u"TOMADA-88007"_s);
    naOutraEstacao(u"UPDATE tt_gra SET refpro = 'TOMADA-88007' WHERE codmat = '    4'"_s);
    respostas.Clear();
    // the save itself, past the check the OK button made before the other station's change
    EXPECT_FALSE(frm->SalvaRecepcao());
    ASSERT_NO_FATAL_FAILURE(ReferenciaTomadaPeloKit(1, u"TOMADA-88007"_s));
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_rcp WHERE numnot = '    88007'"_s), u"0"_s);
    EXPECT_EQ(Um(u"SELECT refpro FROM tt_gra WHERE codmat = '    1' AND codcor = 2 AND codtam = 11"_s), u"CAM100-BR-P"_s);
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(itens({u"CODBUS"_s, u"NOVAREF"_s}), QStringList{u"CAM100-BR-P|TOMADA-88007"_s});
}

// A delete that fails keeps the receipt on screen with every line; one that works removes the
// receipt and its items.
TEST_F(TelaRecepcao, FailingDeleteKeepsEverything)
{
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88008"_s);
    item(u"CAM100-PT-M"_s, u"1"_s);
    item(u"MEI500-UN"_s, u"2"_s);
    salva();
    chave(u"102"_s, u"1"_s, QString(), u"88008"_s);
    celula(0, "QTDITE", u"6"_s);
    suite->Exec(u"CREATE FUNCTION teste_falha_rcp() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN RAISE EXCEPTION 'falha ao excluir' USING ERRCODE = 'P0001'; END $$; "
                "CREATE TRIGGER tg_teste_falha_rcp BEFORE DELETE ON tt_rcp FOR EACH ROW EXECUTE FUNCTION teste_falha_rcp()"_s);
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    frm->BtnExcluirClick();
    suite->Exec(u"DROP TRIGGER tg_teste_falha_rcp ON tt_rcp; DROP FUNCTION teste_falha_rcp()"_s);
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m.at(1).startsWith(u"Não foi possível excluir!\r\n"_s)) << m.at(1).toStdString();
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(itens({u"CODBUS"_s, u"QTDITE"_s}), (QStringList{u"CAM100-PT-M|6"_s, u"MEI500-UN|2"_s}));
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen) WHERE rcp.numnot = '    88008'"_s),
              u"2"_s);

    respostas.Queue(mb::IDYES);
    frm->BtnExcluirClick();
    EXPECT_FALSE(frm->EmEdicao());
    EXPECT_EQ(Um(u"SELECT count(*) FROM tt_rcp WHERE numnot = '    88008'"_s), u"0"_s);
}

// ---------------------------------------------------------------- the import

// Orders typed in the import (one with an apostrophe), all orders, authorised only or not: the
// items each search lists; a database error is shown and Confirma stays off.
TEST_F(TelaRecepcao, OrderImportSearches)
{
    TdmRecProduto dados(suite->Geral());
    TfrmBuscaPedidos busca;
    busca.Dados = &dados;
    struct Caso {
        const char *nome;
        QStringList digitados;
        bool todos, autorizados;
        QStringList itens;   // CODBUS of the items found, in order
        const char *painel;
    };
    const Caso casos[] = {
        {"two typed orders bring both", {u"9901"_s, u"9902"_s}, false, true,
         {u"FORN-P"_s, u"FORN-M"_s, u"CAL200-AZ-P"_s}, "Foram encontrados 3 itens de pedidos."},
        {"another supplier's order brings nothing", {u"9905"_s}, false, true, {}, "Nenhum pedido foi encontrado."},
        {"no order typed finds nothing", {}, false, false, {}, "Nenhum pedido foi encontrado."},
        {"a typed key with an apostrophe finds nothing", {u"99'01"_s}, false, true, {}, "Nenhum pedido foi encontrado."},
        {"delivered order left out when authorised only", {u"9903"_s}, false, true, {}, "Nenhum pedido foi encontrado."},
        {"delivered order listed otherwise", {u"9903"_s}, false, false, {u"MEI500-UN"_s},
         "Foram encontrados 1 itens de pedidos."},
        {"an open order is never listed", {u"9904"_s}, false, false, {}, "Nenhum pedido foi encontrado."},
    };
    const QString texto = TdmRecProduto::TextoBuscaPedidos();
    for (const Caso &c : casos) {
        busca.findChild<QCheckBox *>(u"chkTodos"_s)->setChecked(c.todos);
        busca.findChild<QCheckBox *>(u"chkAutorizados"_s)->setChecked(c.autorizados);
        busca.PreparaPara(u"   102"_s, u"001"_s);
        Query &digitados = *dados.qrDin_BuscaVazia;
        for (const QString &n : c.digitados) {
            digitados.Append();
            digitados.FieldByName(u"CODFIL"_s).SetValue(u"001"_s);
            digitados.FieldByName(u"NUMPED"_s).SetValue(n);
            digitados.Post();
        }
        busca.btPesquisaClick();
        QStringList achados;
        if (dados.qrDin_BuscaPedidos->Active())
            for (dados.qrDin_BuscaPedidos->First(); !dados.qrDin_BuscaPedidos->Eof(); dados.qrDin_BuscaPedidos->Next())
                achados << dados.qrDin_BuscaPedidos->FieldByName(u"CODBUS"_s).AsString();
        EXPECT_EQ(achados, c.itens) << c.nome;
        EXPECT_EQ(busca.findChild<QLabel *>(u"pnMensagem"_s)->text(), QString::fromUtf8(c.painel)) << c.nome;
        EXPECT_EQ(busca.findChild<QPushButton *>(u"btConfirma"_s)->isEnabled(), !c.itens.isEmpty()) << c.nome;
        EXPECT_EQ(dados.qrDin_BuscaPedidos->SQL().Text(), texto) << c.nome;
    }

    // "Somente Autorizados" is kept per user when the dialog closes, and the next dialog starts so
    busca.findChild<QCheckBox *>(u"chkAutorizados"_s)->setChecked(false);
    QTest::keyClick(busca.findChild<QCheckBox *>(u"chkAutorizados"_s), Qt::Key_Escape);
    EXPECT_EQ(IniFile(ArquivoIni()).ReadString(u"_frmBuscaPedidosGERENTE"_s, u"Autorizados"_s, QString()), u"F"_s);
    EXPECT_FALSE(TfrmBuscaPedidos().findChild<QCheckBox *>(u"chkAutorizados"_s)->isChecked());
    busca.findChild<QCheckBox *>(u"chkAutorizados"_s)->setChecked(true);
    QTest::keyClick(busca.findChild<QCheckBox *>(u"chkAutorizados"_s), Qt::Key_Escape);
    EXPECT_TRUE(TfrmBuscaPedidos().findChild<QCheckBox *>(u"chkAutorizados"_s)->isChecked());

    // a database error while searching
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    errosBanco.clear();
    suite->Exec(u"ALTER TABLE tt_ipe RENAME COLUMN qtdent TO qtdent_x"_s);
    busca.findChild<QCheckBox *>(u"chkTodos"_s)->setChecked(true);
    busca.PreparaPara(u"   102"_s, u"001"_s);
    busca.btPesquisaClick();
    suite->Exec(u"ALTER TABLE tt_ipe RENAME COLUMN qtdent_x TO qtdent"_s);
    // the server's error reaches the user through the database-error handling
    const QStringList mostrados = errosBanco + mensagens();
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_TRUE(mostrados.first().contains(u"qtdent"_s)) << mostrados.first().toStdString();
    EXPECT_NE(busca.findChild<QLabel *>(u"pnMensagem"_s)->text(), u"Nenhum pedido foi encontrado."_s);
    EXPECT_FALSE(busca.findChild<QPushButton *>(u"btConfirma"_s)->isEnabled());
}

// Lines imported ahead of the stored ones of the demo receipt come in the order's item order;
// the save writes them in grid order, the stored ones renumbered after them, with no key clash;
// each starts at quantity 0.
TEST_F(TelaRecepcao, ImportedLinesAheadOfStoredOnesSaveInGridOrder)
{
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"9120"_s);
    ASSERT_EQ(itens(), (QStringList{u"1|CAL200-AZ-P|10"_s, u"2|CAL200-AZ-M|4"_s}));
    dm->Item->First();
    BuscaOPedido(u"9901"_s);
    W<QToolButton>("btnPedidos")->click();
    EXPECT_EQ(itens({u"CODBUS"_s, u"QTDITE"_s}),
              (QStringList{u"FORN-P|0"_s, u"FORN-M|0"_s, u"CAL200-AZ-P|10"_s, u"CAL200-AZ-M|4"_s}));
    celula(0, "QTDITE", u"1"_s);
    celula(1, "QTDITE", u"2"_s);
    respostas.Clear();
    errosBanco.clear();
    salva();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(errosBanco, QStringList());
    EXPECT_EQ(Le(u"SELECT numite || '|' || codbus || '|' || qtdite::float FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen)"
                 " WHERE rcp.numnot = '     9120' AND rcp.subser IS NULL ORDER BY numite"_s),
              (QStringList{u"1|FORN-P|1"_s, u"2|FORN-M|2"_s, u"3|CAL200-AZ-P|10"_s, u"4|CAL200-AZ-M|4"_s}));
}

// ---------------------------------------------------------------- the lookup

// The lookup's checks and the receipts it lists; a receipt chosen there loads with the key
// fields and the supplier filled.
TEST_F(TelaRecepcao, ReceiptLookupChecksAndChoiceLoadsTheReceipt)
{
    cria();
    TdmAchaRecProduto dados(suite->Geral());
    TfrmAchaRecProduto acha(nullptr, &dados);
    frmAchaRecProduto = &acha;
    // the two receipts of invoice 9120 on one day, at its first and last second; one of the
    // jeans supplier at midnight today
    const QDate hoje = QDate::currentDate(), dia = hoje.addDays(-40);
    suite->Exec(u"UPDATE tt_rcp SET datrcp = CASE WHEN subser IS NULL THEN timestamp '%1 00:00:00'"
                " ELSE timestamp '%1 23:59:59' END WHERE numnot = '     9120';"
                "INSERT INTO tt_rcp (codfil, sequen, filfor, codfor, codser, numnot, datrcp)"
                " VALUES ('001', NULL, '001', '   101', '1', '    88010', timestamp '%2 00:00:00')"_s
                    .arg(dia.toString(u"yyyy-MM-dd"_s), hoje.toString(u"yyyy-MM-dd"_s)));
    struct Caso {
        const char *nome;
        QDate inicio, fim;
        bool fornecedor;
        const char *codigo;
        int linhas;           // -1: refused before searching
        const char *mensagem; // empty: none
    };
    const Caso casos[] = {
        {"final date tomorrow refused", hoje.addDays(-1), hoje.addDays(1), false, "", -1,
         "Data final não pode ser maior que a de hoje"},
        {"initial after final refused", hoje, hoje.addDays(-1), false, "", -1,
         "Data inicial não pode ser maior que a data final"},
        {"final date today accepted, midnight included", hoje, hoje, true, "101", 1, ""},
        {"one day holds its first and last second", dia, dia, false, "", 2, ""},
        {"the supplier's receipts of that day", dia, dia, true, "102", 2, ""},
        {"another supplier has none that day", dia, dia, true, "101", 0, "Nenhuma recepcao satisfaz a condição"},
        {"the day before has none", dia.addDays(-1), dia.addDays(-1), false, "", 0,
         "Nenhuma recepcao satisfaz a condição"},
    };
    for (const Caso &c : casos) {
        acha.findChild<QDateEdit *>(u"dtInicial"_s)->setDate(c.inicio);
        acha.findChild<QDateEdit *>(u"dtFinal"_s)->setDate(c.fim);
        acha.findChild<QCheckBox *>(u"chkCodigo"_s)->setChecked(c.fornecedor);
        auto *cb = acha.findChild<QComboBox *>(u"cbFilial"_s);
        cb->setCurrentIndex(cb->findData(u"001"_s));
        acha.findChild<QLineEdit *>(u"edCodigo"_s)->setText(QString::fromLatin1(c.codigo).rightJustified(6, u' '));
        respostas.Clear();
        acha.btPesquisarClick();
        const QString m = QString::fromUtf8(c.mensagem);
        EXPECT_EQ(mensagens(), m.isEmpty() ? QStringList() : QStringList{m}) << c.nome;
        if (c.linhas > 0) {
            EXPECT_EQ(dados.qrDin_Recepcao->RecordCount(), c.linhas) << c.nome;
        }
        EXPECT_EQ(dados.qrDin_Recepcao->SQL().Text(), TdmAchaRecProduto::TextoPesquisa()) << c.nome;
    }

    // OK with no row, then the "  1" receipt chosen with Enter
    acaoDialogo = [&](QDialog &d) {
        if (&d != &acha)
            return int(QDialog::Rejected);
        d.show();
        acha.findChild<QDateEdit *>(u"dtInicial"_s)->setDate(dia);
        acha.findChild<QDateEdit *>(u"dtFinal"_s)->setDate(dia);
        acha.findChild<QCheckBox *>(u"chkCodigo"_s)->setChecked(false);
        respostas.Clear();
        acha.btOkClick();
        EXPECT_EQ(mensagens(), QStringList{u"Nenhum Recepcao foi selecionada"_s});
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(acha.findChild<QPushButton *>(u"btPesquisar"_s), Qt::Key_F4);
        auto *grade = acha.findChild<DBGrid *>(u"gdRecepcao"_s);
        Query &q = *dados.qrDin_Recepcao;
        for (int i = 0; i < q.RecordCount(); ++i)
            if (q.ValueAt(i, q.FieldByName(u"SEQUEN"_s).Index()).toString() ==
                Um(u"SELECT sequen FROM tt_rcp WHERE subser = '  1'"_s))
                grade->setCurrentIndex(grade->model()->index(i, 0));
        QTest::keyClick(grade, Qt::Key_Return);
        const int r = d.result();
        d.hide();
        return r;
    };
    tecla(Qt::Key_F4);
    frmAchaRecProduto = nullptr;
    ASSERT_TRUE(frm->EmEdicao());
    EXPECT_EQ(W<QLineEdit>("ComboDlgFor")->text(), u"   102"_s);
    EXPECT_EQ(W<QLineEdit>("edSubserie")->text(), u"  1"_s);
    EXPECT_EQ(W<QLineEdit>("edNroNota")->text(), u"     9120"_s);
    EXPECT_EQ(W<QLabel>("DBNOMCLI")->text(), u"TÊXTIL SERRA AZUL S.A."_s);
    EXPECT_EQ(itens(), QStringList{u"1|BON300|7"_s});
}

// The lookup keeps its supplier between openings; coming back to it reads the supplier's name
// again, so a name changed at another station meanwhile shows as it now stands.
TEST_F(TelaRecepcao, ReceiptLookupShowsTheSuppliersNameAgainWhenActivated)
{
    cria();
    TdmAchaRecProduto dados(suite->Geral());
    TfrmAchaRecProduto acha(nullptr, &dados);
    frmAchaRecProduto = &acha;
    auto *nome = acha.findChild<QLabel *>(u"lbNome"_s);
    QStringList nomes;
    bool primeira = true;
    acaoDialogo = [&](QDialog &d) {
        if (&d != &acha)
            return int(QDialog::Rejected);
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        if (primeira) {
            primeira = false;
            QTest::keyClick(acha.findChild<QCheckBox *>(u"chkCodigo"_s), Qt::Key_Space);
            auto *cb = acha.findChild<QComboBox *>(u"cbFilial"_s);
            cb->setCurrentIndex(cb->findData(u"001"_s));
            auto *codigo = acha.findChild<QLineEdit *>(u"edCodigo"_s);
            codigo->setFocus();
            QTest::keyClicks(codigo, u"102"_s);
            QTest::keyClick(codigo, Qt::Key_Tab);
            QApplication::processEvents();
        }
        nomes << nome->text();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
        const int r = d.result();
        d.hide();
        return r;
    };
    tecla(Qt::Key_F4);
    naOutraEstacao(u"UPDATE tt_cli SET nomcli = 'TÊXTIL SERRA AZUL LTDA' WHERE filcli = '001' AND codcli = '   102'"_s);
    const auto volta = qScopeGuard([this] {
        suite->Exec(u"UPDATE tt_cli SET nomcli = 'TÊXTIL SERRA AZUL S.A.' WHERE filcli = '001' AND codcli = '   102'"_s);
    });
    tecla(Qt::Key_F4);
    frmAchaRecProduto = nullptr;
    EXPECT_EQ(nomes, (QStringList{u"TÊXTIL SERRA AZUL S.A."_s, u"TÊXTIL SERRA AZUL LTDA"_s}));
    EXPECT_FALSE(frm->EmEdicao());
}

// ---------------------------------------------------------------- printing

// "Salva e Imprime" (the default) prints the receipt: the title block, the items in the order
// of their stock location shown through the location mask; "Salva" once stops later prints.
TEST_F(TelaRecepcao, PrintListsItemsInLocationOrderWithTheMaskAndSalvaStopsPrinting)
{
    PrinterFolderFixture impressora;
    suite->Exec(u"UPDATE tt_cfg SET mask_locali = '>cc.c;0;_';"
                "UPDATE tt_gra SET locali = 'a1x' WHERE refpro = 'CAM100-PT-P';"
                "UPDATE tt_gra SET locali = 'b2y' WHERE refpro = 'CAL200-AZ-P';"
                "UPDATE tt_gra SET locali = 'c3z' WHERE codmat = '    5' AND codtam = 31"_s);
    imprimir = true;
    cria();
    chave(u"102"_s, u"1"_s, QString(), u"88009"_s);
    item(u"MEI500-UN"_s, u"1"_s);
    item(u"CAM100-PT-P"_s, u"2"_s);
    item(u"CAL200-AZ-P"_s, u"3"_s);
    tecla(Qt::Key_F12);
    ASSERT_EQ(impressoes, 1);
    ASSERT_EQ(impressora.Jobs().size(), 1);
    const QString copia = KeepPrint(impressora.LastJob(), u"recepcao_produtos"_s);
    PrintedPdf pdf(copia);
    ASSERT_TRUE(pdf.Valid());
    pdf.PageImage(0, 90).save(QString(copia).replace(u".pdf"_s, u".png"_s));
    const QString texto = pdf.Text();
    for (const QString &esperado : {u"Recepção de Produtos"_s, u"Cod. Fornecedor:"_s, u"SERRA AZUL"_s, u"Nº Nota:"_s,
                                    u"88009"_s, u"Localização"_s, u"Página:"_s, u"Emitido em"_s})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    const qsizetype a = texto.indexOf(u"CAM100-PT-P"_s), b = texto.indexOf(u"CAL200-AZ-P"_s),
                    c = texto.indexOf(u"MEI500-UN"_s);
    EXPECT_TRUE(a >= 0 && a < b && b < c) << texto.toStdString();
    for (const QString &local : {u"A1.X"_s, u"B2.Y"_s, u"C3.Z"_s})
        EXPECT_TRUE(texto.contains(local)) << local.toStdString() << "\n" << texto.toStdString();

    chave(u"102"_s, u"1"_s, QString(), u"88009"_s);
    celula(0, "QTDITE", u"4"_s);
    salva();
    chave(u"102"_s, u"1"_s, QString(), u"88009"_s);
    celula(0, "QTDITE", u"5"_s);
    tecla(Qt::Key_F12);
    EXPECT_EQ(impressoes, 1);
    EXPECT_FALSE(frm->EmEdicao());
}
