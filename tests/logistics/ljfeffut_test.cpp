// The future-delivery confirmation screen against the real server: the filters (typed values
// bound), the items the listing admits, the row rules as the user types, replicate and marks,
// the checks of O&K, the saves of a release, moves and an address change in one unit of work,
// a failure at the last write leaving every table and every edit as they were, and two stations
// working the same items.
#include "logistica_teste.h"

#include "documents/documents_forms.h"
#include "documents/ljdconnot.h"
#include "documents/ljfconnot.h"
#include "foundation/ljcitemfiltrodata.h"
#include "foundation/ljfmsger.h"
#include "logistics/ljdeffut.h"
#include "logistics/ljfeffut.h"
#include "logistics/logistics_forms.h"
#include "lookups/ljdlcnot.h"
#include "lookups/ljflcnot.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljddomin.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "support/arquivos.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitArray>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Sales 901 (customer 101, series "1 ", 02/05/2024, forecast 10/06) with a sofa (item 1, 10 in
// future delivery) and a table (item 2, 4), and item 3 already effected; sale 902 (customer 102,
// series "2 ", 05/05/2024, forecast 01/06) with 5 sofas. Not listed: sale 903 whose DAV item is
// of type 2, the cancelled sale 904, item 901-3 effected. The sales' nature keeps no remittance,
// so nothing is pending beyond what is released here.
const char kVendasFuturas[] = R"SQL(
INSERT INTO td_ent (tipent, desent) SELECT v.t, v.d FROM (VALUES ('0', 'RETIRA'), ('2', 'ENTREGA'),
  ('3', 'ENTREGA MONTADA'), ('5', 'ENTREGA FUTURA'), ('7', 'SEM LOTE')) v(t, d)
 WHERE NOT EXISTS (SELECT 1 FROM td_ent WHERE tipent = v.t);
INSERT INTO td_mul (codtab, desmul, mulati)
SELECT v.c, 'SUB ' || v.c, 'T' FROM (VALUES (0), (2), (3), (5), (7)) v(c)
 WHERE NOT EXISTS (SELECT 1 FROM td_mul WHERE codtab = v.c);
UPDATE td_fil SET mul_tipent0 = 0, mul_tipent2 = 2, mul_tipent3 = 3, mul_tipent5 = 5, mul_tipent7 = 7 WHERE codfil = '001';
INSERT INTO td_nat (codtab, nature, natden, natfor) SELECT 5922, 'VENDA ENTREGA FUTURA', '5922', '6922'
 WHERE NOT EXISTS (SELECT 1 FROM td_nat WHERE codtab = 5922);
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere) SELECT '001', '   102', '001', 2, 'AV B2'
 WHERE NOT EXISTS (SELECT 1 FROM tt_end WHERE filcli = '001' AND codcli = '   102' AND numend = 2);
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filent, nument, ped_em, datent, vlrtot) VALUES
  ('001', 'O', '00000901', 'E', '001', '   101', '001', 1, TIMESTAMP '2024-05-02 10:00:00', TIMESTAMP '2024-06-10 00:00:00', 140),
  ('001', 'O', '00000902', 'E', '001', '   102', '001', 1, TIMESTAMP '2024-05-05 10:00:00', TIMESTAMP '2024-06-01 00:00:00', 50),
  ('001', 'O', '00000903', 'E', '001', '   101', '001', 1, TIMESTAMP '2024-05-03 10:00:00', TIMESTAMP '2024-06-02 00:00:00', 10),
  ('001', 'O', '00000904', 'E', '001', '   101', '001', 1, TIMESTAMP '2024-05-03 10:00:00', TIMESTAMP '2024-06-02 00:00:00', 10);
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli, dathor, vlrnot, vlrliq, codnat,
                    filven, codven) VALUES
  ('001', '       901', '001', '1 ', '   901', 0, 'Q', '001', '   101', TIMESTAMP '2024-05-02 10:30:00', 140, 140, 5922, '001', '     2'),
  ('001', '       902', '001', '2 ', '   902', 0, 'Q', '001', '   102', TIMESTAMP '2024-05-05 10:30:00', 50, 50, 5922, '001', '     2'),
  ('001', '       903', '001', '1 ', '   903', 0, 'Q', '001', '   101', TIMESTAMP '2024-05-03 10:30:00', 10, 10, 5922, '001', '     2'),
  ('001', '       904', '001', '1 ', '   904', 0, 'C', '001', '   101', TIMESTAMP '2024-05-03 11:30:00', 10, 10, 5922, '001', '     2');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, sitkit, sitmov, lanest, qtdmov,
                    vlrmov, vlruni, qtdfut, qtdpen, qtd_cm, flgfut, signat, vlrdes) VALUES
  ('001', '       901', 1, '001', '  301', 1, 11, 0, '2', 'N', 'R', 10, 100.00, 10, 10, 10, 10, 'F', 7, 0),
  ('001', '       901', 2, '001', '  302', 1, 11, 0, '2', 'N', 'R', 4, 40.00, 10, 4, 4, 4, 'F', 3, 0),
  ('001', '       901', 3, '001', '  302', 1, 11, 0, '2', 'N', 'R', 1, 10.00, 10, 1, 1, 1, 'E', 1, 0),
  ('001', '       902', 1, '001', '  301', 1, 11, 0, '2', 'N', 'R', 5, 50.00, 10, 5, 5, 5, 'F', 2, 0),
  ('001', '       903', 1, '001', '  301', 1, 11, 0, '2', 'N', 'R', 1, 10.00, 10, 1, 1, 1, 'F', 1, 0),
  ('001', '       904', 1, '001', '  301', 1, 11, 0, '2', 'N', 'R', 1, 10.00, 10, 1, 1, 1, 'F', 1, 0);
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filend, numend, codmul,
                    qtdite, qtdent, vlrite, vlrcus, vlrpgt, flgest, filive, seqive, numive) VALUES
  ('001', 'O', '00000901', 1, 1, '001', '  301', 1, 11, '5', '001', 1, 5, 10, 0, 10, 60.00, 100.00, 'E', '001', '       901', 1),
  ('001', 'O', '00000901', 2, 2, '001', '  302', 1, 11, '5', '001', 1, 5, 4, 0, 10, 20.00, 40.00, 'E', '001', '       901', 2),
  ('001', 'O', '00000901', 3, 3, '001', '  302', 1, 11, '5', '001', 1, 5, 1, 0, 10, 5.00, 10.00, 'E', '001', '       901', 3),
  ('001', 'O', '00000902', 1, 1, '001', '  301', 1, 11, '5', '001', 1, 5, 5, 0, 10, 30.00, 50.00, 'E', '001', '       902', 1),
  ('001', 'O', '00000903', 1, 1, '001', '  301', 1, 11, '2', '001', 1, 2, 1, 0, 10, 6.00, 10.00, 'E', '001', '       903', 1),
  ('001', 'O', '00000904', 1, 1, '001', '  301', 1, 11, '5', '001', 1, 5, 1, 0, 10, 6.00, 10.00, 'E', '001', '       904', 1);
)SQL";

// Beside the sales above, sales whose lookups vary: 905 (customer 101, 06/05/2024) with an
// active batch of supplier 102, the batch's balance in sub-stock 9 (a sub-stock with no name),
// its DAV item pointing at an address the customer does not have; 908 (07/05/2024) with an
// inactive batch; 906 whose seller and 907 whose DAV's delivery address do not exist.
const char kVendasComCadastros[] = R"SQL(
INSERT INTO tt_rel (filpar, codpar, tippar) VALUES ('001', '   102', 'F');
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot, flgpon, lotati) VALUES
  ('001', '9905', '001', '  301', 1, 11, '001', '   102', 'L905', 'T', 'T'),
  ('001', '9908', '001', '  301', 1, 11, '001', '   102', 'L908', 'F', 'F');
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filent, nument, ped_em, datent, vlrtot)
SELECT '001', 'O', '00000' || n, 'E', '001', '   101', '001', CASE WHEN n = 907 THEN 9 ELSE 1 END,
       TIMESTAMP '2024-05-01 10:00:00' + (n - 900) * interval '1 day', TIMESTAMP '2024-06-20 00:00:00', 10
  FROM generate_series(905, 908) n;
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli, dathor, vlrnot, vlrliq, codnat,
                    filven, codven)
SELECT '001', lpad(n::text, 10), '001', '1 ', lpad(n::text, 6), 0, 'Q', '001', '   101',
       TIMESTAMP '2024-05-01 10:30:00' + (n - 900) * interval '1 day', 10, 10, 5922, '001',
       CASE WHEN n = 906 THEN '     9' ELSE '     2' END
  FROM generate_series(905, 908) n;
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, sitkit, sitmov, lanest, qtdmov,
                    vlrmov, vlruni, qtdfut, qtdpen, qtd_cm, flgfut, signat, vlrdes, fillot, seqlot)
SELECT '001', lpad(n::text, 10), 1, '001', '  301', 1, 11, 0, '2', 'N', 'R', 1, 10.00, 10, 1, 1, 1, 'F', 1, 0,
       CASE WHEN n IN (905, 908) THEN '001' END, CASE WHEN n IN (905, 908) THEN '9' || n END
  FROM generate_series(905, 908) n;
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filend, numend, codmul,
                    qtdite, qtdent, vlrite, vlrcus, vlrpgt, flgest, filive, seqive, numive, filres, fillot, seqlot)
SELECT '001', 'O', '00000' || n, 1, 1, '001', '  301', 1, 11, '5', '001', CASE WHEN n = 905 THEN 9 ELSE 1 END,
       CASE WHEN n = 905 THEN 9 ELSE 5 END, 1, 0, 10, 6.00, 10.00, 'E', '001', lpad(n::text, 10), 1, '001',
       CASE WHEN n = 905 THEN '001' END, CASE WHEN n = 905 THEN '9905' END
  FROM generate_series(905, 908) n;
INSERT INTO tt_slt (codfil, codmul, fillot, seqlot, qtdest) VALUES ('001', 9, '001', '9905', 7)
ON CONFLICT (codfil, codmul, fillot, seqlot) DO UPDATE SET qtdest = 7;
INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, contem, flgest) VALUES
  ('001', 9905, '001', '       905', 1, 1, 'P'), ('001', 9906, '001', '       906', 1, 1, 'P');
)SQL";

// The rows and values of the search written as one statement joining every table (what the
// screen lists, read another way); %1 the conditions of the filters, %2 the order.
const char kPesquisaJuntando[] = R"SQL(
SELECT IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, VEN.DOCUME, VEN.FILCLI, VEN.CODCLI, VEN.VLRNOT, VEN.VLRLIQ, VEN.CODSER,
       VEN.NUMECF, VEN.NUMNOT, VEN.DATHOR, CLI.NOMCLI, CLI.ULTNOM,
       CASE WHEN VEN.UFLOJA = 'T' THEN NAT.NATDEN ELSE NAT.NATFOR END AS NATURE, VDD.APEUSU AS APVEND,
       GRA.REFPRO, GRA.QTDMUL, PRO.DESMAT, PRO.ESPMAT, PRO.USALOT, PRO.VALEST, DIV.NOMITE AS ITEDIV,
       SUB.NOMITE AS ITESUB, IVE.VLRMOV, IVE.QTDMOV, IVE.VLRDES, IVE.SIGNAT, COALESCE(IVE.QTDFUT,0) AS QTDFUT,
       GREATEST(COALESCE(QtdPendente(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, IVE.QTDMOV),0) - COALESCE(IVE.QTDFUT,0), 0)
         AS QTDPEN,
       COALESCE((SELECT SUM(COALESCE(IVO.CONTEM,0) + COALESCE(IVO.QTDFAL,0)) FROM TT_IVO IVO
                  WHERE IVO.FILIVE = IVE.CODFIL AND IVO.SEQIVE = IVE.SEQUEN AND IVO.NUMIVE = IVE.NUMITE
                    AND IVO.FLGEST IN ('P','E','O','D') AND IVO.FILIMP IS NULL),0) AS QTDSEP,
       ORC.NUMPED, ORC.DATENT, IOR.CODFIL AS IOR_CODFIL, IOR.TIPPED AS IOR_TIPPED, IOR.NUMPED AS IOR_NUMPED,
       IOR.NUMITE AS IOR_NUMITE, IOR.FILRES, IOR.CODMUL, IOR.QTDITE, IOR.TIPENT, IOR.FILEND, IOR.NUMEND,
       CAST(EnderecoCompleto(EDE.FILCLI, EDE.CODCLI, EDE.CODFIL, EDE.NUMEND) AS VARCHAR(255)) AS ENDERECO,
       SUB_IOR.FATCON, IVE.FILLOT, IVE.SEQLOT, LOT.NUMLOT, LOT.FLGPON, SLT.QTDEST AS LOT_QTDEST,
       LOT.CODFOR AS LOT_CODFOR, VFOR.NOMCLI AS LOT_NOMFOR, VFOR.ULTNOM AS LOT_ULTNOM, MUL.DESMUL
  FROM TV_VEN VEN
  JOIN TT_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN
  JOIN TT_PRO PRO ON PRO.FILMAT = IVE.FILMAT AND PRO.CODMAT = IVE.CODMAT
  JOIN TT_GRA GRA ON GRA.FILMAT = IVE.FILMAT AND GRA.CODMAT = IVE.CODMAT AND GRA.CODCOR = IVE.CODCOR
   AND GRA.CODTAM = IVE.CODTAM
  JOIN TT_DIV DIV ON GRA.CODCOR = DIV.CODITE
  JOIN TT_SUB SUB ON GRA.CODTAM = SUB.CODITE
  JOIN TT_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI
  JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
  JOIN TT_USU VDD ON VDD.FILUSU = VEN.FILVEN AND VDD.CODUSU = VEN.CODVEN
  JOIN TT_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE
  JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.NUMPED = IOR.NUMPED AND ORC.TIPPED = IOR.TIPPED
  JOIN TT_SUB SUB_IOR ON IOR.CODTAM = SUB_IOR.CODITE
  JOIN TT_END ENT ON ORC.FILCLI = ENT.FILCLI AND ORC.CODCLI = ENT.CODCLI AND ORC.FILENT = ENT.CODFIL
   AND ORC.NUMENT = ENT.NUMEND
  LEFT JOIN TT_END EDE ON ORC.FILCLI = EDE.FILCLI AND ORC.CODCLI = EDE.CODCLI AND IOR.FILEND = EDE.CODFIL
   AND IOR.NUMEND = EDE.NUMEND
  LEFT JOIN TT_LOT LOT ON LOT.CODFIL = IVE.FILLOT AND LOT.SEQUEN = IVE.SEQLOT AND LOT.LOTATI = 'T'
  LEFT JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR AND VFOR.CODCLI = LOT.CODFOR
  LEFT JOIN TV_SLT SLT ON IOR.FILLOT = SLT.FILLOT AND IOR.SEQLOT = SLT.SEQLOT AND IOR.FILRES = SLT.CODFIL
   AND IOR.CODMUL = SLT.CODMUL
  LEFT JOIN TD_MUL MUL ON MUL.CODTAB = IOR.CODMUL
 WHERE VEN.FLGEST <> 'C' AND IOR.TIPENT = '5' AND ORC.TIPPED = 'O' AND IVE.QTDPEN > 0 AND IVE.FLGFUT <> 'E'
   AND IVE.SITMOV <> 'C' %1
 ORDER BY %2, VEN.DOCUME, IVE.NUMITE
)SQL";

// The tables a save writes to. Tabelas() reads them whole before and after a refused save, so a
// table left out of this list would not be watched by those comparisons.
const QStringList kTabelas{u"tt_ive"_s, u"tt_ior"_s, u"tt_ivo"_s, u"tt_ivexipe"_s};

// The suite shares one database, but each test starts from the same sales, since SetUp deletes and
// inserts them again. The members are public because the case tables hold lambdas that receive the
// fixture by reference and call its helpers; protected members could not be reached that way from
// a test's own class.
class EntregaFuturaTela : public ::testing::Test {
public:
    static void SetUpTestSuite() { suite = logistica::NovaLoja(u"entrega_futura_tela"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        // Sales of the tests are numbered 9xx and their DAVs 000009xx, and the patterns rely on
        // it: a sale with another first digit would survive into the next test. Rows go from the
        // dependent tables to the sales and DAVs. The settings tests change (multiple, batch use)
        // are put back too, and the batches, the supplier and the third addresses are removed.
        // Address 2 of customer 102 stays, as its insert skips an existing row.
        suite->Exec(u"DELETE FROM tt_ivexipe; DELETE FROM tt_ivo WHERE seqive LIKE '       9%'; "
                    u"DELETE FROM tt_ior WHERE numped LIKE '000009%'; DELETE FROM tt_ive WHERE sequen LIKE '       9%'; "
                    u"DELETE FROM tt_ven WHERE sequen LIKE '       9%'; DELETE FROM tt_orc WHERE numped LIKE '000009%'; "
                    u"UPDATE tt_gra SET qtdmul = 1; UPDATE tt_pro SET usalot = 'F'; "
                    u"DELETE FROM tt_slt WHERE seqlot LIKE '99%'; DELETE FROM tt_lot WHERE sequen LIKE '99%'; "
                    u"DELETE FROM tt_rel WHERE codpar = '   102' AND tippar = 'F'; DELETE FROM tt_end WHERE numend = 3"_s);
        suite->Exec(QString::fromUtf8(kVendasFuturas));
        // 500 bits, all off: the user starts with no permission at all. Permission n is bit n - 1,
        // as the sale-document test sets it.
        PermissoesSessao = QBitArray(500);
        tela = Abre(suite->Geral());
    }
    void TearDown() override
    {
        // The QPointers become null when a test has deleted a screen itself, and deleting null
        // does nothing, so each screen is destroyed once whichever side does it.
        for (const QPointer<TfrmEfetivaEntregaFutura> &t : telas_)
            delete t.data();
        telas_.clear();
        // The runners installed by tests capture local variables by reference, so none may stay
        // installed after its test has ended.
        SetModalRunner(nullptr);
        PermissoesSessao = QBitArray();
    }

    TfrmEfetivaEntregaFutura *Abre(Connection &conexao)
    {
        auto *t = new TfrmEfetivaEntregaFutura;
        // Keeps the object after close(), so a test can still ask a closed screen whether it is
        // visible, and TearDown can delete it.
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        // Given before the screen is shown; a second station is simply another screen opened on
        // another connection.
        t->UsaConexao(conexao);
        t->resize(1300, 620);
        t->show();
        // Registered for TearDown. A screen on a connection that is local to a test has to be
        // deleted by that test, since TearDown runs after the test's locals are gone.
        telas_ << t;
        return t;
    }
    // Finds a widget by object name and type in the given screen, or in tela when none is given. A
    // widget of that name but another type counts as not found, and the failure shows the name.
    template <typename T>
    T *W(const char *nome, TfrmEfetivaEntregaFutura *t = nullptr) const
    {
        T *w = (t ? t : tela.data())->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    void Clica(const char *nome, TfrmEfetivaEntregaFutura *t = nullptr) { W<QAbstractButton>(nome, t)->click(); }
    // Sends real key presses, so the field's own handling of typing takes part, over the selected
    // old text so that it is replaced. editingFinished is emitted by hand because no focus change
    // follows that would fire it.
    static void Digita(QLineEdit *edit, const QString &texto)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texto);
        Q_EMIT edit->editingFinished();
    }
    // This is the dataset behind the grid, not the widget. Campo and Num read its current row, so
    // a test goes to a row with Linha before it reads or edits.
    Query &Grade(TfrmEfetivaEntregaFutura *t = nullptr) const { return *(t ? t : tela.data())->Dados().qrDinNotas; }
    QString Campo(const char *c, TfrmEfetivaEntregaFutura *t = nullptr) const
    {
        return Grade(t).FieldByName(QLatin1String(c)).AsString();
    }
    double Num(const char *c, TfrmEfetivaEntregaFutura *t = nullptr) const
    {
        return Grade(t).FieldByName(QLatin1String(c)).AsFloat();
    }
    // The rows of the grid as "document-item".
    QStringList Linhas(TfrmEfetivaEntregaFutura *t = nullptr) const
    {
        QStringList out;
        Query &q = Grade(t);
        // Before a search the query is closed; that counts as no rows.
        if (!q.Active())
            return out;
        // The walk moves the current record that the screen and the other helpers depend on, so
        // its number is kept and restored at the end.
        const int atual = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(u"DOCUME"_s).AsString().trimmed() + u'-' + q.FieldByName(u"NUMITE"_s).AsString();
        q.SetRecNo(atual);
        return out;
    }
    // Goes to the row of sale 9xx, item n.
    void Linha(int venda, int item, TfrmEfetivaEntregaFutura *t = nullptr)
    {
        // Sale numbers are stored right-aligned in ten places: 901 is looked for as seven blanks
        // and 901. The ASSERT ends only this helper, not the test that called it, so the failure
        // message carries the sale and the item.
        ASSERT_TRUE(Grade(t).Locate(u"SEQUEN;NUMITE"_s, {QString::number(venda).rightJustified(10, u' '), item}))
            << venda << "-" << item;
    }
    // Types into a cell of the current row: the grid's editor, the text, Enter.
    void Celula(const char *campo, const QString &texto, TfrmEfetivaEntregaFutura *t = nullptr)
    {
        // Goes through the grid's own editor, so the text passes the same reading and checking as
        // a user's. The editor opens on the dataset's current line, which makes a Linha call
        // before it a precondition.
        auto *grade = W<DBGrid>("gridEntrega", t);
        const int coluna = grade->ColumnIndex(QLatin1String(campo));
        ASSERT_GE(coluna, 0) << campo;
        const QModelIndex i = grade->model()->index(grade->CurrentLine(), coluna);
        grade->setCurrentIndex(i);
        grade->edit(i);
        // An open editor is a child of the viewport. The deferred deletion at the end of this
        // helper matters here: an editor already closed but not yet deleted would still be found
        // and would receive the next cell's text.
        auto *editor = grade->viewport()->findChild<QLineEdit *>();
        if (!editor) {
            // a combo cell: the user's choice is what the grid hands on
            grade->model()->setData(i, texto, Qt::EditRole);
            return;
        }
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();   // the delegate commits on a queued call
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the closed editor goes
    }
    // The choice in a combo cell of the current row (delivery type, address).
    void Escolhe(const char *campo, const QVariant &valor, TfrmEfetivaEntregaFutura *t = nullptr)
    {
        // Writes the value a combo cell stores, not the text it shows: the type's code for TIPENT,
        // and branch and number joined by a bar for ENDERECO, so that "001|2" ends as NUMEND 2.
        auto *grade = W<DBGrid>("gridEntrega", t);
        const int coluna = grade->ColumnIndex(QLatin1String(campo));
        const QModelIndex i = grade->model()->index(grade->CurrentLine(), coluna);
        grade->setCurrentIndex(i);
        grade->model()->setData(i, valor, Qt::EditRole);
    }
    // A click on the check box of a mark column in the current row.
    void Marca(const char *campo, TfrmEfetivaEntregaFutura *t = nullptr)
    {
        // Toggles and does not set: a second call undoes the first. Rows come ticked for saving
        // from the search, so a test that wants only one row saved clears all of them first and
        // then calls this once.
        W<DBGrid>("gridEntrega", t)->ToggleCheck(QLatin1String(campo));
    }
    void Pesquisa(TfrmEfetivaEntregaFutura *t = nullptr) { Clica("btPesquisar", t); }
    QStringList Tabelas()
    {
        // Each row is compared as the text of all its columns, so a change in any of them shows.
        // Sorting by that text makes the result independent of the order in which the server
        // returns rows, which an UPDATE may alter. It reads through the main connection and sees
        // that connection's uncommitted work as well.
        QStringList out;
        for (const QString &t : kTabelas)
            out << logistica::Coluna(suite->Geral(), u"SELECT x::text FROM %1 x ORDER BY 1"_s.arg(t));
        return out;
    }
    QString Valor(const QString &sql) { return logistica::Valor(suite->Geral(), sql); }

    static DatabaseSuite *suite;
    logistica::Estacao estacao;
    // Stands in for the user at message boxes: Queue sets the next answer, Texts gives the
    // messages shown so far, and Clear empties the record so that a comparison covers only what
    // happens after it.
    ScriptedAnswerer respostas;
    QPointer<TfrmEfetivaEntregaFutura> tela;
    QList<QPointer<TfrmEfetivaEntregaFutura>> telas_;
};
DatabaseSuite *EntregaFuturaTela::suite = nullptr;

} // namespace

// Each case sets its filter on a screen of its own, searches and compares the rows listed, in
// order. An empty expectation also means that the screen stays out of edit mode and shows the
// message that no sale satisfies the condition.
TEST_F(EntregaFuturaTela, EachFilterFindsItsItemsWithTheTypedValuesBound)
{
    struct Caso {
        const char *nome;
        std::function<void(EntregaFuturaTela &)> filtra;
        QStringList esperado;
    };
    // The default order is by sale: 901 of 2 May before 902 of 5 May.
    const QStringList todos{u"001/1-901-1"_s, u"001/1-901-2"_s, u"001/2-902-1"_s};
    const Caso casos[] = {
        // only type 5 items of type 'O' DAVs of live sales, not effected, are listed
        {"sem filtro", [](EntregaFuturaTela &) {}, todos},
        {"parceiro", [](EntregaFuturaTela &t) {
             t.W<QCheckBox>("CheckBoxPar")->click();
             DefineValorComboDominio(t.W<QComboBox>("edParFil"), u"001"_s);
             // Typed without the blanks the code is stored with, so finding the sale also shows
             // that the text is completed to its stored width before it is compared.
             Digita(t.W<QLineEdit>("ComboDlgPar"), u"102"_s);
         }, {u"001/2-902-1"_s}},
        // the series typed "1" is compared as stored, "1 "
        {"série", [](EntregaFuturaTela &t) {
             t.W<QCheckBox>("ckDocumento")->click();
             // No branch chosen: the series alone has to select the sales.
             t.W<QComboBox>("edCODFIL")->setCurrentIndex(-1);
             Digita(t.W<QLineEdit>("edCODSER"), u"1"_s);
         }, {u"001/1-901-1"_s, u"001/1-901-2"_s}},
        {"ecf e nota", [](EntregaFuturaTela &t) {
             t.W<QCheckBox>("ckDocumento")->click();
             DefineValorComboDominio(t.W<QComboBox>("edCODFIL"), u"001"_s);
             Digita(t.W<QLineEdit>("edNUMECF"), u"001"_s);
             Digita(t.W<QLineEdit>("edNUMNOT"), u"902"_s);
         }, {u"001/2-902-1"_s}},
        {"data da venda", [](EntregaFuturaTela &t) {
             auto *desde = t.tela->findChild<TljItemFiltroData *>(u"VendasDesde"_s);
             desde->SetChecked(true);
             // An invalid QTime together with a valid date means midnight, so the limit is the
             // start of 4 May: the sale of 2 May drops out and that of 5 May stays.
             desde->SetDateTime(QDateTime(QDate(2024, 5, 4), QTime()));
         }, {u"001/2-902-1"_s}},
        {"previsão", [](EntregaFuturaTela &t) {
             t.W<QCheckBox>("ck_previsao")->click();
             // The forecast of sale 902 is 1 June itself, so the case also shows that the first
             // day belongs to the range; 901, forecast for 10 June, falls outside.
             t.W<QDateEdit>("DataInicial")->setDate(QDate(2024, 6, 1));
             t.W<QDateEdit>("DataFinal")->setDate(QDate(2024, 6, 5));
         }, {u"001/2-902-1"_s}},
        {"ordem da previsão", [](EntregaFuturaTela &t) {
             t.W<QComboBox>("cbOrdenacao")->setCurrentIndex(1);
         }, {u"001/2-902-1"_s, u"001/1-901-1"_s, u"001/1-901-2"_s}},
        // a quote typed breaks nothing: nothing is found
        {"aspas", [](EntregaFuturaTela &t) {
             t.W<QCheckBox>("ckDocumento")->click();
             Digita(t.W<QLineEdit>("edCODSER"), u"'"_s);
         }, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A new screen for each case, since filters set by the previous one would otherwise still
        // narrow the search.
        delete tela.data();
        tela = Abre(suite->Geral());
        respostas.Clear();
        c.filtra(*this);
        Pesquisa();
        EXPECT_EQ(Linhas(), c.esperado);
        EXPECT_EQ(tela->ModoEdicao(), !c.esperado.isEmpty());
        EXPECT_EQ(respostas.Texts(), c.esperado.isEmpty() ? QStringList{u"Nenhuma venda satisfaz a condição"_s}
                                                          : QStringList{});
        // The statement's text must not contain the values typed in the partner and series cases,
        // quoted as stored; they reach the server as parameters.
        EXPECT_FALSE(tela->TextoPesquisa().contains(u"'102'"_s) || tela->TextoPesquisa().contains(u"'1 '"_s));
    }
    // a forecast without its end date
    delete tela.data();
    tela = Abre(suite->Geral());
    respostas.Clear();
    W<QCheckBox>("ck_previsao")->click();
    W<QDateEdit>("DataInicial")->setDate(QDate(2024, 6, 1));
    // A QDateEdit cannot be empty, so its minimum date plays the part of a date not filled in. The
    // search must stop with the message and never reach edit mode.
    W<QDateEdit>("DataFinal")->setDate(W<QDateEdit>("DataFinal")->minimumDate());
    Pesquisa();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Informe data final"_s});
    EXPECT_FALSE(tela->ModoEdicao());
}

// Compares the screen's search with one statement that joins all the tables, row by row and column
// by column, under several filters and both orders. The expected lists are also written out, so an
// error shared by both ways of reading would still show in the rows listed.
TEST_F(EntregaFuturaTela, TheSearchListsTheRowsAndValuesOfEveryJoinedTable)
{
    // Sales 906 and 907 are inserted too but appear in no expected list: the seller of one and the
    // delivery address of the other do not exist. Sales 905 and 908 lack only optional lookups and
    // stay, with those columns null.
    suite->Exec(QString::fromUtf8(kVendasComCadastros));
    struct Caso {
        const char *nome;
        std::function<void(EntregaFuturaTela &)> filtra;
        // The filter of the case as SQL for the joined statement, with the codes padded as stored.
        // It has to say the same as the clicks in filtra.
        const char *condicao;
        const char *ordem;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"sem filtro", [](EntregaFuturaTela &) {}, "", "VEN.DATHOR",
         {u"001/1-901-1"_s, u"001/1-901-2"_s, u"001/2-902-1"_s, u"001/1-905-1"_s, u"001/1-908-1"_s}},
        {"parceiro", [](EntregaFuturaTela &t) {
             t.W<QCheckBox>("CheckBoxPar")->click();
             DefineValorComboDominio(t.W<QComboBox>("edParFil"), u"001"_s);
             Digita(t.W<QLineEdit>("ComboDlgPar"), u"101"_s);
         }, "AND VEN.FILCLI = '001' AND VEN.CODCLI = '   101'", "VEN.DATHOR",
         {u"001/1-901-1"_s, u"001/1-901-2"_s, u"001/1-905-1"_s, u"001/1-908-1"_s}},
        {"documento", [](EntregaFuturaTela &t) {
             t.W<QCheckBox>("ckDocumento")->click();
             DefineValorComboDominio(t.W<QComboBox>("edCODFIL"), u"001"_s);
             Digita(t.W<QLineEdit>("edCODSER"), u"1"_s);
             Digita(t.W<QLineEdit>("edNUMNOT"), u"905"_s);
         }, "AND VEN.CODFIL = '001' AND VEN.CODSER = '1 ' AND VEN.NUMNOT = '   905'", "VEN.DATHOR",
         {u"001/1-905-1"_s}},
        {"ordem da previsão", [](EntregaFuturaTela &t) { t.W<QComboBox>("cbOrdenacao")->setCurrentIndex(1); },
         "", "ORC.DATENT",
         {u"001/2-902-1"_s, u"001/1-901-1"_s, u"001/1-901-2"_s, u"001/1-905-1"_s, u"001/1-908-1"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        delete tela.data();
        tela = Abre(suite->Geral());
        respostas.Clear();
        c.filtra(*this);
        Pesquisa();
        EXPECT_EQ(Linhas(), c.esperado);
        Query juntando(&suite->Geral());
        // Both texts are passed in a single arg call, which fills the two places at once, so a
        // percent sign inside a condition could not be taken for a place to fill.
        juntando.SQL().SetText(QString::fromUtf8(kPesquisaJuntando).arg(QLatin1String(c.condicao), QLatin1String(c.ordem)));
        juntando.Open();
        // The loop below advances both datasets together and watches the end of only one, so the
        // counts have to agree first.
        ASSERT_EQ(Grade().RecordCount(), juntando.RecordCount());
        Query &q = Grade();
        for (q.First(), juntando.First(); !juntando.Eof(); q.Next(), juntando.Next())
            for (int i = 0; i < juntando.FieldCount(); ++i) {
                // Looked up by name: the grid's dataset has further columns that exist only on the
                // screen, such as ENTREGAR and APLICA, and its column order does not matter.
                const Field &f = juntando.Fields(i);
                EXPECT_EQ(q.FieldByName(f.FieldName()).Value(), f.Value())
                    << f.FieldName().toStdString() << " " << Campo("DOCUME").toStdString();
            }
    }
    // what the lookups gave the rows of sales 905 and 908 (the last search lists both)
    Linha(905, 1);
    // The batch L905 belongs to supplier 102, whose name is JOAO. The balance of 7 lies in
    // sub-stock 9, the one the DAV item of sale 905 points at.
    EXPECT_EQ(Campo("NUMLOT") + u'/' + Campo("FLGPON") + u'/' + Campo("LOT_NOMFOR") + u'/' + Campo("LOT_QTDEST"),
              u"L905/T/JOAO/7.0000"_s);
    // The DAV item points at address 9, which the customer does not have, and sub-stock 9 has no
    // name. Both lookups are optional, so the row stays listed with these two columns null.
    EXPECT_TRUE(Grade().FieldByName(u"ENDERECO"_s).IsNull());
    EXPECT_TRUE(Grade().FieldByName(u"DESMUL"_s).IsNull());
    Linha(908, 1);
    // The batch of sale 908 exists but is inactive. It must not appear on the row, and without it
    // there is no supplier to name either.
    EXPECT_TRUE(Grade().FieldByName(u"NUMLOT"_s).IsNull());
    EXPECT_TRUE(Grade().FieldByName(u"LOT_NOMFOR"_s).IsNull());
    // the address editor offers every address of the DAVs' customers, each with its text; the
    // picking rows read are those of the listed items
    QStringList enderecos;
    Query &e = *tela->Dados().qrDin_End;
    for (e.First(); !e.Eof(); e.Next())
        enderecos << e.FieldByName(u"CODCLI"_s).AsString().trimmed() + u'/' + e.FieldByName(u"NUMEND"_s).AsString() +
                         u'/' + e.FieldByName(u"ENDERECO"_s).AsString();
    // The last search has no partner filter, so both customers are there. Customer 102 brings its
    // second address although no listed item uses it, because the editor must be able to offer it.
    EXPECT_EQ(enderecos, (QStringList{u"101/1/RUA A, 10 - SE - SAO PAULO/SP - CEP 01001"_s,
                                      u"102/1/AV B, 200 - AP 3 - CENTRO - SANTA BARBARA D'OESTE/SP - CEP 13450-000"_s,
                                      u"102/2/AV B2"_s}));
    QStringList separacao;
    Query &v = *tela->Dados().qrDin_Ivo;
    for (v.First(); !v.Eof(); v.Next())
        separacao << v.FieldByName(u"SEQIVE"_s).AsString().trimmed() + u'-' + v.FieldByName(u"NUMIVE"_s).AsString();
    // Sale 906 also has a picking row, but the sale itself is not listed, so its row must not be
    // read.
    EXPECT_EQ(separacao, QStringList{u"905-1"_s});

    // a quote typed in the partner's code finds nothing and breaks nothing
    delete tela.data();
    tela = Abre(suite->Geral());
    respostas.Clear();
    W<QCheckBox>("CheckBoxPar")->click();
    DefineValorComboDominio(W<QComboBox>("edParFil"), u"001"_s);
    Digita(W<QLineEdit>("ComboDlgPar"), u"1'1"_s);
    Pesquisa();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhuma venda satisfaz a condição"_s});
    EXPECT_FALSE(tela->ModoEdicao());
}

// What the search works out per row without calling a function per row: the pending quantity,
// what was released (not in future delivery) and not yet delivered, is what QtdPendente leaves
// beyond the future quantity; the address text is what EnderecoCompleto answers. Remittances, a
// return, lines that do not count, more sent than sold; a foreign address and one with parts
// missing.
TEST_F(EntregaFuturaTela, ThePendingQuantityAndTheAddressTextAreThoseOfTheFunctions)
{
    suite->Exec(uR"SQL(
INSERT INTO td_nat (codtab, nature, natden, natfor, natfud) SELECT 5117, 'VENDA FUTURA', '5117', '6117', 5922
 WHERE NOT EXISTS (SELECT 1 FROM td_nat WHERE codtab = 5117);
UPDATE tt_ven SET codnat = 5117 WHERE sequen IN ('       901', '       902');
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli, dathor, vlrnot, vlrliq, codnat,
                    filven, codven) VALUES
  ('001', '       990', '001', '1 ', '   990', 0, 'Q', '001', '   101', TIMESTAMP '2024-05-20 10:00:00', 0, 0, 5922, '001', '     2'),
  ('001', '       991', '001', '1 ', '   991', 0, 'C', '001', '   101', TIMESTAMP '2024-05-21 10:00:00', 0, 0, 5922, '001', '     2');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, sitkit, sitmov, lanest, qtdmov,
                    vlrmov, vlruni, qtdfut, qtdpen, qtd_cm, flgfut, signat, vlrdes, filori, numori, iteori) VALUES
  ('001', '       990', 1, '001', '  301', 1, 11, 0, '2', 'N', 'R', 3, 30, 10, 0, 0, 3, 'F', 1, 0, '001', '       901', 1),
  ('001', '       990', 2, '001', '  301', 1, 11, 0, '2', 'N', 'R', -1, -10, 10, 0, 0, -1, 'F', 1, 0, '001', '       901', 1),
  ('001', '       990', 3, '001', '  301', 1, 11, 0, '2', 'C', 'R', 2, 20, 10, 0, 0, 2, 'F', 1, 0, '001', '       901', 1),
  ('001', '       990', 4, '001', '  301', 1, 11, 0, '2', 'N', 'R', 7, 70, 10, 0, 0, 7, 'F', 1, 0, '001', '       902', 1),
  ('001', '       991', 1, '001', '  301', 1, 11, 0, '2', 'N', 'R', 4, 40, 10, 0, 0, 4, 'F', 1, 0, '001', '       901', 1);
INSERT INTO tt_end (filcli, codcli, codfil, numend, flgnac, estran, endere, sigest) VALUES
  ('001', '   101', '001', 3, 'F', '  10 DOWNING ST, LONDON ', 'NAO USADA', 'SP'),
  ('001', '   102', '001', 3, 'T', NULL, ' RUA C ', 'RJ');
UPDATE tt_end SET codlog = '123' WHERE codcli = '   102' AND numend = 3;
UPDATE tt_ior SET numend = 3 WHERE (numped = '00000901' AND numite = 1) OR numped = '00000902';
UPDATE tt_ive SET qtdfut = CASE numite WHEN 1 THEN 2 ELSE 1 END WHERE sequen = '       901' AND numite IN (1, 2);
)SQL"_s);
    Pesquisa();
    struct Caso {
        int venda, item;
        double pendente;
        // The address is expected trimmed and with missing parts left out together with their
        // separators; of the foreign one only its free text appears, not the street or the state.
        const char *endereco;
    };
    const Caso casos[] = {
        // 10, 2 of them future: 3 sent, 1 back
        {901, 1, 4, "10 DOWNING ST, LONDON"},
        // 4, 1 of them future: nothing sent
        {901, 2, 3, "RUA A, 10 - SE - SAO PAULO/SP - CEP 01001"},
        // 5, all future, 7 sent
        {902, 1, 0, "RUA C - RJ - CEP 123"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.venda * 10 + c.item);
        Linha(c.venda, c.item);
        // The same text serves twice in the statements below: as the leading arguments of a
        // function and as the row value that picks out the item.
        const QString chave = u"'001', '%1', %2"_s.arg(QString::number(c.venda).rightJustified(10, u' ')).arg(c.item);
        EXPECT_DOUBLE_EQ(Num("QTDPEN"), c.pendente);
        // The fixed figure and the function's answer are checked separately, so a common error in
        // both ways of calculating would still show. The floor of zero matters for sale 902: 7
        // sent of 5 sold would otherwise give a negative quantity.
        EXPECT_DOUBLE_EQ(Num("QTDPEN"), Valor(u"SELECT GREATEST(QtdPendente(%1, qtdmov) - COALESCE(qtdfut, 0), 0) FROM tt_ive "
                                              u"WHERE (codfil, sequen, numite) = (%1)"_s
                                                  .arg(chave)).toDouble());
        EXPECT_EQ(Campo("ENDERECO"), QString::fromUtf8(c.endereco));
        EXPECT_EQ(Campo("ENDERECO"),
                  Valor(u"SELECT EnderecoCompleto(orc.filcli, orc.codcli, ior.filend, ior.numend) FROM tt_ior ior "
                        u"JOIN tt_orc orc USING (codfil, tipped, numped) WHERE (ior.filive, ior.seqive, ior.numive) = (%1)"_s
                            .arg(chave)));
    }
    // the address editor's list formats its addresses as the function does
    Query &e = *tela->Dados().qrDin_End;
    // Without rows the loop would pass having compared nothing.
    ASSERT_GT(e.RecordCount(), 0);
    for (e.First(); !e.Eof(); e.Next()) {
        if (e.FieldByName(u"NUMEND"_s).IsNull()) {   // a customer without an address
            EXPECT_TRUE(e.FieldByName(u"ENDERECO"_s).IsNull());
            continue;
        }
        const QString chave = u"'%1', '%2', '%3', %4"_s.arg(e.FieldByName(u"FILCLI"_s).AsString(), e.FieldByName(u"CODCLI"_s).AsString(),
                                                          e.FieldByName(u"CODFIL"_s).AsString(), e.FieldByName(u"NUMEND"_s).AsString());
        EXPECT_EQ(e.FieldByName(u"ENDERECO"_s).AsString(), Valor(u"SELECT EnderecoCompleto(%1)"_s.arg(chave))) << chave.toStdString();
    }
}

// All cases type into item 901-1, which starts with 10 in future delivery and nothing to deliver.
// With type 5 kept, the quantity typed passes from future to pending: 4 leaves 6 and 4 pending.
// With another type it leaves the future quantity without becoming pending, and taking all 10
// marks the original item for cancellation.
TEST_F(EntregaFuturaTela, TheRowRulesFollowWhatIsTyped)
{
    struct Caso {
        const char *nome;
        // The multiple in which the article is sold. With 0.25 the quantity 0,5 is two multiples
        // and is accepted; 0,6 would be 2.4 of them and is refused with the message, the row going
        // back to 0 and 10.
        double qtdmul;
        const char *tipent;   // chosen first, when set
        const char *digitado;
        double entregar, qtdfut, qtdpen;
        const char *cancela;
        // Null where no message may appear. A negative quantity is such a case: -3 turns into 0
        // without a word.
        const char *mensagem;
    } casos[] = {
        {"liberação", 1, nullptr, "4", 4, 6, 4, "F", nullptr},
        {"múltiplo aceito", 0.25, nullptr, "0,5", 0.5, 9.5, 0.5, "F", nullptr},
        {"múltiplo recusado", 0.25, nullptr, "0,6", 0, 10, 0, "F",
         "A quantidade inserida deve ser um número múltiplo do número: 0,25."},
        {"abaixo do múltiplo", 2, nullptr, "1", 0, 10, 0, "F",
         "A quantidade inserida deve ser um número múltiplo do número: 2."},
        {"negativo", 1, nullptr, "-3", 0, 10, 0, "F", nullptr},
        // another type: what moves leaves the future quantity; all of it moves the whole item
        {"move parte", 1, "2", "4", 4, 6, 0, "F", nullptr},
        {"move tudo", 1, "2", "10", 10, 0, 0, "T", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Set before the search, as the multiple comes with the listed rows. arg writes the number
        // with a decimal point whatever the locale, which the SQL needs.
        suite->Exec(u"UPDATE tt_gra SET qtdmul = %1 WHERE codmat = '  301'"_s.arg(c.qtdmul));
        delete tela.data();
        tela = Abre(suite->Geral());
        Pesquisa();
        respostas.Clear();
        Linha(901, 1);
        if (c.tipent)
            Escolhe("TIPENT", QString::fromLatin1(c.tipent));
        // The row is found again after each edit, so the next step does not depend on where the
        // choice or the Enter key left the grid.
        Linha(901, 1);
        Celula("ENTREGAR", QString::fromUtf8(c.digitado));
        Linha(901, 1);
        EXPECT_DOUBLE_EQ(Num("ENTREGAR"), c.entregar);
        EXPECT_DOUBLE_EQ(Num("QTDFUT"), c.qtdfut);
        EXPECT_DOUBLE_EQ(Num("QTDPEN"), c.qtdpen);
        EXPECT_EQ(Campo("CANCELA_ORIGINAL"), QLatin1String(c.cancela));
        EXPECT_EQ(respostas.Texts(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList{});
    }
}

// Item 901-2 is switched to type 2 before anything is replicated and must come through both runs
// with 0 to deliver and 4 in future delivery. The first run covers the ticked rows, the second all
// rows of type 5.
TEST_F(EntregaFuturaTela, ReplicateMovesTheFutureQuantityOfTypeFiveRowsOnly)
{
    Pesquisa();
    // the table leaves for type 2: never touched
    Linha(901, 2);
    Escolhe("TIPENT", u"2"_s);
    auto *grade = W<DBGrid>("gridEntrega");
    // to the ticked rows only: sale 902's
    Linha(902, 1);
    Marca("VIRTUAL");
    Linha(902, 1);
    // Replicating works from the current column, so the QTDFUT cell has to be current before the
    // button is used; the end of the test shows the button disabled on NUMITE.
    grade->setCurrentIndex(grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(u"QTDFUT"_s)));
    auto *replicar = W<QToolButton>("bt_replicar");
    EXPECT_TRUE(replicar->isEnabled());
    EXPECT_EQ(replicar->menu()->actions().at(1)->text(),
              u"Replicar Entrega Futura p/ Quantidade a Entregar (marcados)"_s);
    replicar->menu()->actions().at(1)->trigger();
    Linha(902, 1);
    // The whole future quantity passes over: 5 to deliver and 0 left.
    EXPECT_DOUBLE_EQ(Num("ENTREGAR"), 5);
    EXPECT_DOUBLE_EQ(Num("QTDFUT"), 0);
    Linha(901, 1);
    // Still untouched: this row is of type 5 as well but was not ticked.
    EXPECT_DOUBLE_EQ(Num("ENTREGAR"), 0);
    // the button itself: every row of type 5
    Linha(902, 1);
    grade->setCurrentIndex(grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(u"QTDFUT"_s)));
    replicar->click();
    Linha(901, 1);
    EXPECT_DOUBLE_EQ(Num("ENTREGAR"), 10);
    EXPECT_DOUBLE_EQ(Num("QTDFUT"), 0);
    Linha(901, 2);
    EXPECT_DOUBLE_EQ(Num("ENTREGAR"), 0);
    EXPECT_DOUBLE_EQ(Num("QTDFUT"), 4);
    // on another column the button is off
    grade->setCurrentIndex(grade->model()->index(0, grade->ColumnIndex(u"NUMITE"_s)));
    EXPECT_FALSE(replicar->isEnabled());
}

// Clearing and inverting go through all the rows, so the test checks that the current row is still
// item 2 after clearing.
TEST_F(EntregaFuturaTela, MarksInvertAndKeepTheCurrentRow)
{
    Pesquisa();
    Linha(901, 2);
    Clica("tbDesmarcaTodos");
    EXPECT_EQ(Campo("NUMITE"), u"2"_s);
    Linha(902, 1);
    Marca("APLICA");
    Clica("tbInverte");
    QStringList marcas;
    for (Grade().First(); !Grade().Eof(); Grade().Next())
        marcas << Campo("APLICA");
    // After clearing, only sale 902 was ticked: F, F, T in the order of the grid. Inverted, that
    // is T, T, F.
    EXPECT_EQ(marcas, (QStringList{u"T"_s, u"T"_s, u"F"_s}));
    // none marked: the warning, the grid kept
    Clica("tbDesmarcaTodos");
    respostas.Clear();
    Clica("btOk");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Marque pelo menos uma nota para efetivação de entrega futura!"_s});
    EXPECT_TRUE(tela->ModoEdicao());
}

// Each case prepares the data, edits, presses F12 and expects exactly one message, the four tables
// as they were and the edits still in the grid. The messages name the item, so a case also shows
// which row stopped the save.
TEST_F(EntregaFuturaTela, EveryCheckOfOkRefusesWritingNothingAndKeepsTheEdits)
{
    struct Caso {
        const char *nome;
        const char *preparo;   // SQL before the search
        std::function<void(EntregaFuturaTela &)> edita;
        const char *aviso;
    };
    // Rows are ticked for saving from the start, so an untouched row can stop the save. In the
    // batch case 901-1 is the row edited, but the message names 901-2, whose article is the one
    // that uses batches. In the first case the 2 typed lies below the lower bound of 3.
    const Caso casos[] = {
        // 2 delivered, 3 separated: the bounds of type 5 are 3 and 8
        {"limites", "UPDATE tt_ive SET qtdfut = 8 WHERE sequen = '       901' AND numite = 1; "
                    "INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, contem, flgest) "
                    "VALUES ('001', 9901, '001', '       901', 1, 3, 'P')",
         [](EntregaFuturaTela &t) { t.Linha(901, 1); t.Celula("ENTREGAR", u"2"_s); },
         "A quantidade a ser entregue para o item 001/1-901-1 deve variar entre 3.0000 e 8.0000!"},
        {"totalmente separado", "UPDATE tt_ive SET qtdfut = 0 WHERE sequen = '       901' AND numite = 2",
         [](EntregaFuturaTela &t) { t.Linha(901, 2); t.Escolhe("ENDERECO", u"001|1"_s); },
         "É permitido apenas alterar o endereço do item 001/1-901-2 porque ele já foi totalmente separado!"},
        {"endereço com entregue", "UPDATE tt_ive SET qtdfut = 3 WHERE sequen = '       902' AND numite = 1",
         [](EntregaFuturaTela &t) { t.Linha(902, 1); t.Escolhe("ENDERECO", u"001|2"_s); },
         "Para alterar o endereço de entrega do item 001/2-902-1 informe um novo tipo de entrega. Este item já foi "
         "separado e possui nota de remessa!"},
        {"lote", "UPDATE tt_pro SET usalot = 'T' WHERE codmat = '  302'",
         [](EntregaFuturaTela &t) { t.Linha(901, 1); t.Celula("ENTREGAR", u"4"_s); },
         "É obrigatório informar o número de lote, para produtos que usam lote 001/1-901-2!"},
        // a valid first row and an invalid second
        {"segunda inválida", "",
         [](EntregaFuturaTela &t) {
             t.Linha(901, 1);
             t.Celula("ENTREGAR", u"4"_s);
             t.Linha(901, 2);
             t.Escolhe("TIPENT", u"2"_s);
         },
         "É necessário informar quantidade a entregar para o item 001/1-901-2 com o novo tipo de entrega!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The framework has run SetUp once already; running it again here gives each case clean
        // sales. The TearDown at the end of the loop and the SetUp after it keep the pairs
        // balanced for the part that follows and for the framework's own TearDown.
        SetUp();
        if (*c.preparo)
            suite->Exec(QString::fromUtf8(c.preparo));
        // Taken after the preparation, which changes these tables itself, so only what the save
        // writes could make a difference.
        const QStringList antes = Tabelas();
        Pesquisa();
        c.edita(*this);
        // The three columns a user can change through these edits, for all rows, read just before
        // the save and compared with the same reading after the refusal.
        const QStringList editados = [&] {
            QStringList l;
            for (Grade().First(); !Grade().Eof(); Grade().Next())
                l << Campo("ENTREGAR") + u'/' + Campo("TIPENT") + u'/' + Campo("NUMEND");
            return l;
        }();
        respostas.Clear();
        // F12 on the grid must do what the O&K button does; the other tests use the click handler
        // directly where they need its result.
        QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_F12);
        EXPECT_EQ(respostas.Texts(), QStringList{QString::fromUtf8(c.aviso)});
        EXPECT_EQ(Tabelas(), antes);
        // every edit still on screen
        EXPECT_TRUE(tela->ModoEdicao());
        QStringList agora;
        for (Grade().First(); !Grade().Eof(); Grade().Next())
            agora << Campo("ENTREGAR") + u'/' + Campo("TIPENT") + u'/' + Campo("NUMEND");
        EXPECT_EQ(agora, editados);
        TearDown();
    }
    SetUp();
    // type 7 never asks for a batch
    suite->Exec(u"UPDATE tt_pro SET usalot = 'T'"_s);
    Pesquisa();
    // Leaves only sale 902 ticked, so the other items, whose articles now use batches as well,
    // cannot stop this save.
    Clica("tbDesmarcaTodos");
    Linha(902, 1);
    Marca("APLICA");
    Escolhe("TIPENT", u"7"_s);
    Linha(902, 1);
    Celula("ENTREGAR", u"5"_s);
    respostas.Clear();
    EXPECT_TRUE(tela->btOkClick()) << respostas.Texts().join(u"\n"_s).toStdString();
    // All 5 were moved, so the old DAV item is cancelled and filtered out here; the one that
    // remains carries type 7 and the whole quantity.
    EXPECT_EQ(Valor(u"SELECT string_agg(tipent || ':' || qtdite, ',' ORDER BY numite) FROM tt_ior WHERE numped = "
                    u"'00000902' AND flgest <> 'C'"_s),
              u"7:5.0000"_s);
}

// The three kinds of change go through one save: a release only lowers the future quantity, a move
// of a part splits the sale item and its DAV item in two, and an address change touches the DAV
// item alone.
TEST_F(EntregaFuturaTela, OneOkSavesAReleaseAMoveAndAnAddressTogether)
{
    Pesquisa();
    SalvaTela(tela, u"frmEfetivaEntregaFutura"_s);
    // release 4 sofas of 901; move 1 table of 901 to type 2; another address for 902
    Linha(901, 1);
    Celula("ENTREGAR", u"4"_s);
    Linha(901, 2);
    Escolhe("TIPENT", u"2"_s);
    Linha(901, 2);
    Celula("ENTREGAR", u"1"_s);
    Linha(902, 1);
    Escolhe("ENDERECO", u"001|2"_s);
    Linha(902, 1);
    // Shows that the address choice reached the row before the save is tried; the messages are
    // added to the failure text in case the choice was refused.
    EXPECT_EQ(Campo("NUMEND"), u"2"_s) << respostas.Texts().join(u"\n"_s).toStdString();
    respostas.Clear();
    EXPECT_TRUE(tela->btOkClick()) << respostas.Texts().join(u"\n"_s).toStdString();
    EXPECT_FALSE(tela->ModoEdicao());
    // another station sees it all after the commit
    Connection &outra = suite->Db();
    // Item 1 keeps its 10 sold and has 6 left in future delivery. Item 2 gives up one table and
    // keeps 3; that table becomes item 4, since number 3 is taken, with nothing in future
    // delivery.
    EXPECT_EQ(logistica::Coluna(outra, u"SELECT numite || ':' || qtdmov || ':' || COALESCE(qtdfut, 0) FROM tt_ive "
                            u"WHERE sequen = '       901' ORDER BY numite"_s),
              (QStringList{u"1:10.0000:6.0000"_s, u"2:3.0000:3.0000"_s, u"3:1.0000:1.0000"_s, u"4:1.0000:0"_s}));
    // The DAV items mirror the split: a new item 4 of type 2 is linked to sale item 4, while the
    // part that stays keeps type 5.
    EXPECT_EQ(logistica::Coluna(outra, u"SELECT numite || ':' || numive || ':' || qtdite || ':' || tipent FROM tt_ior "
                            u"WHERE numped = '00000901' ORDER BY numite"_s),
              (QStringList{u"1:1:10.0000:5"_s, u"2:2:3.0000:5"_s, u"3:3:1.0000:5"_s, u"4:4:1.0000:2"_s}));
    EXPECT_EQ(logistica::Valor(outra, u"SELECT filend || '/' || numend FROM tt_ior WHERE numped = '00000902'"_s),
              u"001/2"_s);
    // the table's quantity and value add up as before (4 and 40.00)
    EXPECT_EQ(Valor(u"SELECT sum(qtdmov) || '/' || sum(vlrmov) FROM tt_ive WHERE sequen = '       901' AND numite IN (2, 4)"_s),
              u"4.0000/40.00"_s);
    // searching again shows the new state
    Pesquisa();
    Linha(901, 1);
    EXPECT_DOUBLE_EQ(Num("QTDFUT"), 6);
}

TEST_F(EntregaFuturaTela, AWholeMoveCancelsThePickingRowsOfTheItem)
{
    // A picking row not started yet (state A, nothing picked) for the item about to be moved; its
    // signat of 4 is looked at again after the save.
    suite->Exec(u"INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, contem, flgest, signat) "
                u"VALUES ('001', 9902, '001', '       902', 1, 0, 'A', 4)"_s);
    Pesquisa();
    Linha(902, 1);
    Escolhe("TIPENT", u"3"_s);
    Linha(902, 1);
    Celula("ENTREGAR", u"5"_s);
    // All 5 sofas leave, so nothing remains for the original item and the screen marks it for
    // cancellation. This mark is what leads to the cancelled picking row and DAV item below.
    EXPECT_EQ(Campo("CANCELA_ORIGINAL"), u"T"_s);
    EXPECT_TRUE(tela->btOkClick()) << respostas.Texts().join(u"\n"_s).toStdString();
    // Only the state changes; signat stays at 4.
    EXPECT_EQ(Valor(u"SELECT flgest || ':' || signat FROM tt_ivo WHERE trim(sequen) = '9902'"_s), u"C:4"_s);
    // The old DAV item is cancelled and not deleted, and the new one takes the next number.
    EXPECT_EQ(Valor(u"SELECT string_agg(numite || ':' || tipent || ':' || flgest, ',' ORDER BY numite) FROM tt_ior "
                    u"WHERE numped = '00000902'"_s),
              u"1:5:C,2:3:E"_s);
}

// The split divides what the items hold when the save locks them: a value another station
// corrected after the search (the compared quantities untouched) is divided as it stands now.
TEST_F(EntregaFuturaTela, AMoveSplitsTheValuesTheLockedItemsHoldWhenSaved)
{
    Pesquisa();
    // Done after the search and without touching signat or any quantity, so the save does not see
    // the item as changed by another station. The screen still holds the value of 40.00 it read
    // before.
    suite->Exec(u"UPDATE tt_ive SET vlrmov = 48.00, vlricm = 8.00 WHERE sequen = '       901' AND numite = 2; "
                u"UPDATE tt_ior SET vlrcus = 24.00, vlricm = 4.00 WHERE numped = '00000901' AND numite = 2"_s);
    Linha(901, 2);
    Escolhe("TIPENT", u"2"_s);
    Linha(901, 2);
    Celula("ENTREGAR", u"1"_s);
    ASSERT_TRUE(tela->btOkClick()) << respostas.Texts().join(u"\n"_s).toStdString();
    // The values now stored are divided by quantity: 48.00 over 4 tables is 12.00 each, so 36.00
    // stay and 12.00 move, and the tax of 8.00 splits into 6.00 and 2.00. Dividing what the search
    // had read would have given 30.00 and 10.00.
    EXPECT_EQ(logistica::Coluna(suite->Geral(), u"SELECT numite || ':' || qtdmov || ':' || vlrmov || ':' || vlricm FROM tt_ive "
                                     u"WHERE sequen = '       901' AND numite IN (2, 4) ORDER BY numite"_s),
              (QStringList{u"2:3.0000:36.00:6.00"_s, u"4:1.0000:12.00:2.00"_s}));
    // The same division on the DAV item: a cost of 24.00 gives 18.00 and 6.00, a tax of 4.00 gives
    // 3.00 and 1.00.
    EXPECT_EQ(logistica::Coluna(suite->Geral(), u"SELECT numite || ':' || qtdite || ':' || vlrcus || ':' || vlricm FROM tt_ior "
                                     u"WHERE numped = '00000901' AND numite IN (2, 4) ORDER BY numite"_s),
              (QStringList{u"2:3.0000:18.00:3.00"_s, u"4:1.0000:6.00:1.00"_s}));
}

// A trigger makes each UPDATE of a picking row fail. The save has by then other changes under way,
// the release of 901 and the split of 902, and they must disappear with it, while the screen keeps
// the edits for another try.
TEST_F(EntregaFuturaTela, AFailureAtTheLastPickingUpdateLeavesEveryTableAndEveryEdit)
{
    // The picking row of sale 902 is what brings the save to the failing UPDATE; without such a
    // row the trigger would have nothing to fire on.
    suite->Exec(u"INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, contem, flgest) "
                u"VALUES ('001', 9903, '001', '       902', 1, 0, 'A'); "
                u"CREATE FUNCTION teste_falha_ivo() RETURNS trigger LANGUAGE plpgsql AS "
                u"$$ BEGIN RAISE EXCEPTION 'falha de teste' USING ERRCODE = 'P0001'; END $$; "
                u"CREATE TRIGGER tg_teste_falha_ivo BEFORE UPDATE ON tt_ivo FOR EACH ROW EXECUTE FUNCTION teste_falha_ivo()"_s);
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    QStringList mostrados;
    // Takes the place of showing dialogs: it notes the text of the database-error form and accepts
    // at once, so the test does not wait for a user.
    SetModalRunner([&](QDialog &d) {
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
            mostrados << f->TextoExibido();
        return int(QDialog::Accepted);
    });
    const QStringList antes = Tabelas();
    Pesquisa();
    Linha(901, 1);
    Celula("ENTREGAR", u"4"_s);
    Linha(902, 1);
    Escolhe("TIPENT", u"2"_s);
    Linha(902, 1);
    Celula("ENTREGAR", u"2"_s);
    respostas.Clear();
    EXPECT_FALSE(tela->btOkClick());
    // Removed right after the failed save: the retry below needs the table writable, and the
    // trigger would otherwise stay for the later tests on the same database.
    suite->Exec(u"DROP TRIGGER tg_teste_falha_ivo ON tt_ivo; DROP FUNCTION teste_falha_ivo()"_s);
    // The database error is shown once in its form, followed by the save's own message in a
    // message box.
    EXPECT_EQ(mostrados.size(), 1);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não foi possível efetuar a gravação!"_s});
    EXPECT_EQ(Tabelas(), antes);
    EXPECT_TRUE(tela->ModoEdicao());
    Linha(901, 1);
    EXPECT_DOUBLE_EQ(Num("ENTREGAR"), 4);
    Linha(902, 1);
    EXPECT_EQ(Campo("TIPENT"), u"2"_s);
    // the retry writes each row once
    EXPECT_TRUE(tela->btOkClick()) << respostas.Texts().join(u"\n"_s).toStdString();
    // The future quantity went down once, from 10 to 6, and sale 902 was split once into 3 and 2.
    // Anything left over from the first attempt would show as another item or a lower quantity.
    EXPECT_EQ(Valor(u"SELECT qtdfut FROM tt_ive WHERE sequen = '       901' AND numite = 1"_s), u"6.0000"_s);
    EXPECT_EQ(Valor(u"SELECT string_agg(numite || ':' || qtdmov, ',' ORDER BY numite) FROM tt_ive WHERE sequen = "
                    u"'       902'"_s),
              u"1:3.0000,2:2.0000"_s);
}

// Both stations search while 10 sofas are in future delivery. The first releases 4, leaving 6. The
// second computed its 3 from the old 10 and would write 7, so its save has to be refused, with its
// own edit kept on screen.
TEST_F(EntregaFuturaTela, TwoStationsOnTheSameItemsNeverCountAQuantityTwice)
{
    Connection b(u"EstacaoB"_s);
    b.Open(testdb::params(suite->Name()));
    TfrmEfetivaEntregaFutura *telaB = Abre(b);
    Pesquisa();
    Pesquisa(telaB);
    EXPECT_EQ(Linhas(), Linhas(telaB));
    Linha(901, 1);
    Celula("ENTREGAR", u"4"_s);
    Linha(901, 1, telaB);
    Celula("ENTREGAR", u"3"_s, telaB);
    ASSERT_TRUE(tela->btOkClick()) << respostas.Texts().join(u"\n"_s).toStdString();
    respostas.Clear();
    const QStringList antes = Tabelas();
    EXPECT_FALSE(telaB->btOkClick());
    EXPECT_EQ(respostas.Texts(), QStringList{u"O item 001/1-901-1 foi alterado por outra estação depois da pesquisa. "
                                             u"Nada foi gravado; pesquise novamente para ver os valores atuais."_s});
    // Compared with the state after the first station's save: the refusal must add nothing to it
    // and undo nothing of it.
    EXPECT_EQ(Tabelas(), antes);
    Linha(901, 1, telaB);
    EXPECT_DOUBLE_EQ(Num("ENTREGAR", telaB), 3);
    // B abandons and searches again: A's result
    respostas.Queue(mb::IDYES);
    Clica("btCancelar", telaB);
    Pesquisa(telaB);
    Linha(901, 1, telaB);
    EXPECT_DOUBLE_EQ(Num("QTDFUT", telaB), 6);
    EXPECT_EQ(Valor(u"SELECT qtdfut FROM tt_ive WHERE sequen = '       901' AND numite = 1"_s), u"6.0000"_s);
    // This screen works on the connection b, which ends with the test, so it is deleted here and
    // not left to TearDown.
    delete telaB;
}

// The release of a DAV's item and the picking close of the same DAV at once; the close, in the
// order it takes them, locks the DAV, its sale and the items' balance rows, then divides the DAV
// item it picked in part (the released one). The release takes the DAV and the sale before any
// line, so the two take turns: when the release is under way first (held at its item's picking
// row by a third station, seen in pg_locks) the close waits for it at the DAV and both commit;
// when the close is under way first the release waits for it at the DAV and then finds the
// DAV item divided, refusing it by name and writing nothing. Either way the items' balances are
// what the rebuild gives.
TEST_F(EntregaFuturaTela, AReleaseAndThePickingCloseOfItsDavTakeTurns)
{
    struct Caso {
        const char *nome;
        bool liberacaoPrimeiro;
    };
    const Caso casos[] = {{"the release under way first: both commit", true},
                          {"the close under way first: the release refuses the divided item", false}};
    // Limits the comparison and the rebuild to the two articles of the test's sales. The leading
    // blanks belong to the codes.
    const QString itens = u"codmat IN ('  301', '  302')"_s;
    // the items' balance rows and daily summaries, and the same rebuilt from the documents
    const auto saldos = [&] {
        // The letter in front keeps balance rows and daily summaries apart in one sorted list.
        // Only the columns named here are compared.
        return logistica::Coluna(suite->Geral(), u"SELECT 's' || (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)::text "
                                                 u"FROM tt_sal WHERE "_s + itens +
                                                     u" UNION ALL SELECT 'm' || (codfil, codmul, filmat, codmat, codcor, codtam, "
                                                     u"datmov, salant, qtdven, qtdcom, qtdout, venfis)::text FROM tr_mov WHERE "_s +
                                                     itens + u" ORDER BY 1"_s);
    };
    // Deletes the daily summaries and has the database work them out again for each balance row,
    // in key order. The count is there to make the function run for each row while returning a
    // single value.
    const auto reconstroi = [&] {
        suite->Exec(u"DELETE FROM tr_mov WHERE "_s + itens +
                    u"; SELECT count(atualizamov(codfil, filmat, codmat, codcor, codtam, codmul)) FROM "
                    u"(SELECT * FROM tt_sal WHERE "_s + itens + u" ORDER BY codfil, filmat, codmat, codcor, codtam, codmul) s"_s);
    };
    const QString dav = u"codfil = '001' AND tipped = 'O' AND numped = '00000901'"_s;
    // the close's locks, then its division of DAV item 1 (one unit to pick later)
    const QStringList travaFechamento{
        u"SELECT 1 FROM tt_orc WHERE "_s + dav + u" FOR UPDATE"_s,
        u"SELECT 1 FROM tt_ven WHERE codfil = '001' AND sequen = '       901' FOR NO KEY UPDATE"_s,
        u"SELECT trava_saldos(CAST('[{\"codfil\": \"001\", \"filmat\": \"001\", \"codmat\": \"  301\", \"codcor\": 1, "
        u"\"codtam\": 11, \"codmul\": 0}, {\"codfil\": \"001\", \"filmat\": \"001\", \"codmat\": \"  302\", \"codcor\": 1, "
        u"\"codtam\": 11, \"codmul\": 0}]' AS jsonb))"_s};
    // The new item 9 takes one unit with its share of cost and paid value: 60.00 / 10 = 6.00 and
    // 100.00 / 10 = 10.00. It is inserted before the old item is reduced, because both statements
    // divide by the original quantity of 10; after the UPDATE it would be 9. The old item keeps 9
    // units, 54.00 and 90.00.
    const QStringList divideFechamento{
        u"INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filend, "
        u"numend, codmul, qtdite, qtdent, vlrite, vlrcus, vlrpgt, flgest, filive, seqive, numive) "
        u"SELECT codfil, tipped, numped, 9, 9, filmat, codmat, codcor, codtam, tipent, filend, numend, codmul, 1, 0, "
        u"vlrite, round(vlrcus / qtdite, 2), round(vlrpgt / qtdite, 2), 'A', filive, seqive, numive FROM tt_ior WHERE "_s
            + dav + u" AND numite = 1"_s,
        u"UPDATE tt_ior SET vlrcus = vlrcus - round(vlrcus / qtdite, 2), vlrpgt = vlrpgt - round(vlrpgt / qtdite, 2), "
        u"qtdite = qtdite - 1 WHERE "_s + dav + u" AND numite = 1"_s,
        u"COMMIT"_s};
    // Gives back a job with its own copy of the statements, so it can run on another thread after
    // the list passed in is gone. The COMMIT goes through the Connection's method, which ends the
    // transaction that StartTransaction opened.
    const auto executa = [](const QStringList &sqls) {
        return [sqls](Connection &c) {
            for (const QString &sql : sqls) {
                if (sql == u"COMMIT"_s)
                    c.Commit();
                else
                    c.ExecuteDirect(sql);
            }
            return u"ok"_s;
        };
    };
    // The framework has already prepared the first case; only the later one needs a fresh start.
    bool primeiro = true;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (!primeiro) {
            TearDown();
            SetUp();
        }
        primeiro = false;
        // The release updates this picking row, which gives the third station something to hold it
        // at.
        suite->Exec(u"INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, contem, flgest, signat) "
                    u"VALUES ('001', 9911, '001', '       901', 1, 0, 'A', 5)"_s);
        // Brings the balances and summaries in line with the inserted documents first, so a
        // difference at the end can only come from the two operations.
        reconstroi();
        Pesquisa();
        Linha(901, 1);
        Celula("ENTREGAR", u"4"_s);

        // The screen runs on the main connection, so this is the session in which the release will
        // be seen waiting.
        const int liberacao = suite->Geral().BackendPid();
        // Read by the worker threads while the main thread sets it. It ends their waiting loops
        // when the release has finished without ever waiting for a lock; otherwise they would go
        // round forever and the test would hang.
        std::atomic<bool> terminou = false;
        // waits until the session of pid waits for a lock, or the release has ended
        const auto esperaPor = [&terminou](Connection &c, int pid) {
            while (!terminou && !testdb::waitingForLock(c, pid)) {
            }
            return !terminou;
        };
        // Each of these keeps one connection over several jobs, so a transaction begun in one job
        // is still open in the next. The case with the close first depends on that: it locks in
        // one job and divides in another.
        testdb::EstacaoFixa fechamento(suite->Name()), terceira(suite->Name());
        fechamento.Comeca([](Connection &c) { return QString::number(c.BackendPid()); });
        const int pidFechamento = fechamento.Resultado().toInt();
        if (caso.liberacaoPrimeiro) {
            // a third station holds the released item's picking row; once the release waits for
            // it, the close begins; once the close waits (for the release), the third lets go
            terceira.Comeca([](Connection &c) {
                c.StartTransaction();
                c.ExecuteDirect(u"SELECT 1 FROM tt_ivo WHERE filvol = '001' AND trim(sequen) = '9911' FOR UPDATE"_s);
                return u"ok"_s;
            });
            // The hold must be in place before the release starts, or the release could pass
            // without meeting it.
            ASSERT_EQ(terceira.Resultado(), u"ok"_s);
            // Runs beside the release: it begins only when the release is seen waiting at the
            // picking row, hence after the release has taken the DAV. Its own first statement then
            // waits for that DAV lock.
            fechamento.Comeca([&](Connection &c) {
                if (!esperaPor(c, liberacao))
                    return u"a liberação não esperou"_s;
                c.StartTransaction();
                return executa(travaFechamento + divideFechamento)(c);
            });
            // Lets the picking row go only once the close is seen waiting. The chain then unwinds
            // in order: the release finishes and commits, and after it the close goes on to divide
            // and commit.
            terceira.Comeca([&](Connection &c) {
                esperaPor(c, pidFechamento);
                c.Commit();
                return u"ok"_s;
            });
        } else {
            fechamento.Comeca([&](Connection &c) {
                c.StartTransaction();
                return executa(travaFechamento)(c);
            });
            // The close now holds its locks with its transaction open, so the release is certain
            // to meet them.
            ASSERT_EQ(fechamento.Resultado(), u"ok"_s);
            // Divides only once the release is waiting. The release has then compared nothing yet,
            // and after the commit it finds the DAV item with 9 where the search had read 10.
            fechamento.Comeca([&](Connection &c) {
                if (!esperaPor(c, liberacao))
                    return u"a liberação não esperou"_s;
                return executa(divideFechamento)(c);
            });
        }
        respostas.Clear();
        // Blocks this thread until the other stations let go, which is why their jobs are started
        // beforehand.
        const bool gravou = tela->btOkClick();
        // Set before the results are collected, as a job still in its waiting loop would otherwise
        // never deliver one.
        terminou = true;
        EXPECT_EQ(fechamento.Resultado(), u"ok"_s);
        if (caso.liberacaoPrimeiro)
            EXPECT_EQ(terceira.Resultado(), u"ok"_s);
        // Saved when the release came first, refused when the close did.
        EXPECT_EQ(gravou, caso.liberacaoPrimeiro) << respostas.Texts().join(u"\n"_s).toStdString();
        if (caso.liberacaoPrimeiro) {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
            EXPECT_EQ(Valor(u"SELECT qtdfut FROM tt_ive WHERE sequen = '       901' AND numite = 1"_s), u"6.0000"_s);
        } else {
            EXPECT_EQ(respostas.Texts(), QStringList{u"O item 001/1-901-1 foi alterado por outra estação depois da pesquisa. "
                                                     u"Nada foi gravado; pesquise novamente para ver os valores atuais."_s});
            EXPECT_EQ(Valor(u"SELECT qtdfut FROM tt_ive WHERE sequen = '       901' AND numite = 1"_s), u"10.0000"_s);
        }
        // the close's division, whichever came first
        EXPECT_EQ(Valor(u"SELECT string_agg(numite || ':' || qtdite, ',' ORDER BY numite) FROM tt_ior WHERE "_s + dav
                        + u" AND numite IN (1, 9)"_s),
                  u"1:9.0000,9:1.0000"_s);
        // What the two operations left behind is kept, everything is rebuilt from the documents,
        // and both must be equal. Two updates that had overwritten each other's balance would
        // differ here.
        const QStringList escritos = saldos();
        reconstroi();
        EXPECT_EQ(escritos, saldos());
    }
}

// Goes through the keys and the questions in one sequence on the same screen, so each part starts
// in the state the one before it left. The last part opens the screen a second time, from the
// menu.
TEST_F(EntregaFuturaTela, KeysQuestionsAndTheMenu)
{
    // F4 searches
    QTest::keyClick(W<QComboBox>("cbOrdenacao"), Qt::Key_F4);
    EXPECT_TRUE(tela->ModoEdicao());
    // Esc with a changed row asks; No keeps the work
    Linha(901, 1);
    Celula("ENTREGAR", u"4"_s);
    respostas.Clear();
    // The answer is queued before the key press, because the question is asked and answered inside
    // that call.
    respostas.Queue(mb::IDNO);
    QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_Escape);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Dados alterados. Deseja abandonar alterações ?"_s});
    EXPECT_TRUE(tela->ModoEdicao());
    // closing asks too; Cancel keeps the screen
    respostas.Clear();
    respostas.Queue(mb::IDCANCEL);
    // The refused close leaves the screen visible with its edits, so the Esc that follows still
    // has something to abandon and asks again.
    tela->close();
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Foram alterados dados da efetivação de entrega futura.  Deseja abandonar as alterações?"_s});
    EXPECT_TRUE(tela->isVisible());
    respostas.Queue(mb::IDYES);
    QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_Escape);
    EXPECT_FALSE(tela->ModoEdicao());
    // the note: without permission 38, its text
    respostas.Clear();
    Pesquisa();
    Clica("tbConsultaNota");
    // No permission bit is set in this fixture, so the button answers with the text and opens
    // nothing.
    EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário sem permissão 038 - Consultar vendas"_s});
    Clica("btCancelar");
    // Esc without a search closes the screen
    QTest::keyClick(W<QComboBox>("cbOrdenacao"), Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());

    // "Entrega Futura" opens it as an MDI child
    delete tela.data();
    RegisterLogisticsForms();
    // The main window and the screen are global pointers; both are saved and put back at the end
    // so that the other tests find them as they were.
    TfrmMenu *anterior = frmMenu;
    auto menu = std::make_unique<TfrmMenu>();
    frmMenu = menu.get();
    menu->DefineEncerramento([] {});
    menu->resize(1000, 700);
    menu->show();
    TfrmEfetivaEntregaFutura *global = frmEfetivaEntregaFutura;
    // Emptied first, so that a value found after AbreTela can only be the screen just opened.
    frmEfetivaEntregaFutura = nullptr;
    menu->AbreTela(u"frmefetivaentregafutura"_s);
    ASSERT_NE(frmEfetivaEntregaFutura, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(frmEfetivaEntregaFutura->parentWidget()), nullptr);
    EXPECT_EQ(frmEfetivaEntregaFutura->windowTitle(), u"Efetivação de Entrega Futura"_s);
    // Closes the window of the MDI area that wraps the screen. The deletions this leaves pending
    // are carried out at once by the next line, before the global is put back and the main window
    // goes.
    frmEfetivaEntregaFutura->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmEfetivaEntregaFutura = global;
    menu.reset();
    frmMenu = anterior;
}

// The caller has a transaction open on the screen's own connection. The save must succeed inside
// it without committing it, so the final word stays with the caller.
TEST_F(EntregaFuturaTela, InsideAnOpenTransactionTheSaveIsASavepointAndNothingShowsBeforeTheCommit)
{
    Pesquisa();
    Linha(901, 1);
    Celula("ENTREGAR", u"4"_s);
    suite->Geral().StartTransaction();
    EXPECT_TRUE(tela->btOkClick()) << respostas.Texts().join(u"\n"_s).toStdString();
    // still the caller's transaction: another station does not see it yet
    EXPECT_TRUE(suite->Geral().InTransaction());
    // Asked on the second connection: the old 10 is still what another session reads, and after
    // the caller's commit it reads 6.
    EXPECT_EQ(logistica::Valor(suite->Db(), u"SELECT qtdfut FROM tt_ive WHERE sequen = '       901' AND numite = 1"_s),
              u"10.0000"_s);
    suite->Geral().Commit();
    EXPECT_EQ(logistica::Valor(suite->Db(), u"SELECT qtdfut FROM tt_ive WHERE sequen = '       901' AND numite = 1"_s),
              u"6.0000"_s);
}

TEST_F(EntregaFuturaTela, ARowAnotherStationHoldsEndsTheWaitWithAMessageAndWritesNothing)
{
    Connection c(u"EstacaoC"_s);
    c.Open(testdb::params(suite->Name()));
    // Gives the connection the lock wait of a real station, so the save ends with an error once
    // that wait is over instead of waiting as long as the row is held.
    testdb::reopenWithStationLockWait(c);
    TfrmEfetivaEntregaFutura *telaC = Abre(c);
    Pesquisa(telaC);
    Linha(901, 1, telaC);
    Celula("ENTREGAR", u"4"_s, telaC);
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    QStringList mostrado;
    // Notes two texts of the error form: the sentence shown to the user and the original one
    // behind it.
    SetModalRunner([&mostrado](QDialog &d) {
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
            mostrado << f->TextoExibido() << f->TextoNaoTraduzido();
        return int(QDialog::Accepted);
    });
    // another station holds the sale item
    suite->Db().StartTransaction();
    // Held in an open transaction on another connection until the Rollback after the save. Only
    // locked, not changed, so the later retry finds the values it searched.
    suite->Db().ExecuteDirect(u"SELECT 1 FROM tt_ive WHERE sequen = '       901' AND numite = 1 FOR UPDATE"_s);
    // Reading is not stopped by the row lock, so the snapshot can be taken while it is held.
    const QStringList antes = Tabelas();
    respostas.Clear();
    EXPECT_FALSE(telaC->btOkClick());
    suite->Db().Rollback();
    // the database-error form's sentence of a lock wait (the lock's own text behind it), then
    // the save's
    EXPECT_EQ(mostrado,
              (QStringList{u"Não foi possível concluir a operação: outra estação está gravando os mesmos dados; "
                           u"tente novamente."_s,
                           u"Tempo de espera esgotado: o registro está bloqueado por outra estação (tabela TT_IVE). "
                           u"Tente a operação novamente em alguns instantes."_s}));
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não foi possível efetuar a gravação!"_s});
    EXPECT_EQ(Tabelas(), antes);
    Linha(901, 1, telaC);
    EXPECT_DOUBLE_EQ(Num("ENTREGAR", telaC), 4);
    // once the other station lets go, the same save goes through
    EXPECT_TRUE(telaC->btOkClick());
    EXPECT_EQ(Valor(u"SELECT qtdfut FROM tt_ive WHERE sequen = '       901' AND numite = 1"_s), u"6.0000"_s);
    // The connection c ends with the test, so the screen that uses it has to go first.
    delete telaC;
}

namespace {

// What the sale-document screen reads of a sale besides it: the user who made it, the payment
// plan, the series and the business unit.
const char kNotasConsultaveis[] = R"SQL(
INSERT INTO td_ser (codser, desser) SELECT v.s, 'SERIE ' || v.s FROM (VALUES ('1 '), ('2 ')) v(s)
 WHERE NOT EXISTS (SELECT 1 FROM td_ser WHERE codser = v.s);
INSERT INTO td_ctr (codtab, desctr) SELECT 1, 'LOJA' WHERE NOT EXISTS (SELECT 1 FROM td_ctr WHERE codtab = 1);
UPDATE tt_ven SET filusu = '001', codusu = '     2', filpgt = '001', codpgt = '001', codctr = '1'
 WHERE sequen IN ('       901', '       902');
)SQL";

// Opens a sale's document from the grid in the documents screen, then a second one, then tries
// without a main window. The note's screen must show the sale of the current row each time, which
// is checked by its number and the customer's name.
TEST_F(EntregaFuturaTela, ConsultaNotaShowsTheRowsSaleDocumentInTheDocumentsScreen)
{
    suite->Exec(QString::fromUtf8(kNotasConsultaveis));
    // Permission 38, whose absence gives the message in the keys test; the bits count from zero.
    PermissoesSessao.setBit(38 - 1);
    TdmLocalizaNF dmNotas(suite->Geral());
    TfrmLocalizaNF localizaNotas;
    TDmConsultaNota dmNota(suite->Geral(), nullptr);
    RegisterDocumentsForms();
    TfrmMenu *anterior = frmMenu;
    auto menu = std::make_unique<TfrmMenu>();
    frmMenu = menu.get();
    menu->DefineEncerramento([] {});
    menu->setWindowState(Qt::WindowNoState);
    menu->resize(1366, 768);
    menu->show();
    // The number of the sale loaded in the note's screen, or empty while nothing is loaded there,
    // so a failed load shows as a plain difference and not as an exception.
    const auto documento = [] {
        return FrmConNot->Dados().Venda->Active() ? FrmConNot->Dados().Venda->FieldByName(u"SEQUEN"_s).AsString().trimmed()
                                                  : QString();
    };

    Pesquisa();
    Linha(902, 1);
    respostas.Clear();
    Clica("tbConsultaNota");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
    ASSERT_NE(FrmConNot, nullptr);
    EXPECT_TRUE(FrmConNot->isVisible());
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(FrmConNot->parentWidget()), nullptr);
    EXPECT_EQ(documento(), u"902"_s);
    // The series arrives with its padding, as stored; the note's number is compared without it.
    EXPECT_EQ(FrmConNot->findChild<QComboBox *>(u"cb_Serie"_s)->currentText(), u"2 "_s);
    EXPECT_EQ(FrmConNot->findChild<MaskEdit *>(u"Ednota"_s)->Texto().trimmed(), u"902"_s);
    EXPECT_EQ(FrmConNot->findChild<QLineEdit *>(u"NOMCLI"_s)->text(), u"JOAO"_s);
    SalvaTela(menu.get(), u"frmEfetivaEntregaFutura_consultaNota"_s);

    // the screen already open: the other row's document loads in it
    Linha(901, 2);
    Clica("tbConsultaNota");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
    // Still one window: the second note is loaded into the screen already open.
    EXPECT_EQ(menu->AreaTrabalho()->subWindowList().size(), 1);
    EXPECT_EQ(documento(), u"901"_s);
    EXPECT_EQ(FrmConNot->findChild<QLineEdit *>(u"NOMCLI"_s)->text(), u"MARIA"_s);

    // without the main window's opener nothing can open it: the text
    frmMenu = nullptr;
    Clica("tbConsultaNota");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não foi possível abrir a nota !"_s});

    // subWindowList returns a list of its own, so deleting the windows does not disturb the loop.
    for (QMdiSubWindow *sub : menu->AreaTrabalho()->subWindowList())
        delete sub;
    menu.reset();
    frmMenu = anterior;
}

} // namespace

namespace {

// Sale 930 (customer 101, 10/05/2024) of a nature that keeps a future quantity and names the
// nature of its remittances, shaped as the store's own future-delivery sales are (qtdpen what
// is not delivered yet, future and released): item 1, 10 sofas, 2 sent by remittance 939, 3
// released and picked, 5 still in future delivery; items 2 to 5, a table each, all still in
// future delivery, each with a picking row not started; item 6, 4 tables whose DAV item cost
// 10,10 and was paid 10,10.
const char kVendaComRemessa[] = R"SQL(
INSERT INTO td_nat (codtab, nature, natden, natfor) SELECT 5116, 'REMESSA ENTREGA FUTURA', '5116', '6116'
 WHERE NOT EXISTS (SELECT 1 FROM td_nat WHERE codtab = 5116);
INSERT INTO td_nat (codtab, nature, natden, natfor, natfud) SELECT 5923, 'VENDA P/ ENTREGA FUTURA', '5922', '6922', 5116
 WHERE NOT EXISTS (SELECT 1 FROM td_nat WHERE codtab = 5923);
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filent, nument, ped_em, datent, vlrtot) VALUES
  ('001', 'O', '00000930', 'E', '001', '   101', '001', 1, TIMESTAMP '2024-05-10 10:00:00', TIMESTAMP '2024-06-15 00:00:00', 1319.40);
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli, dathor, vlrnot, vlrliq, codnat,
                    filven, codven) VALUES
  ('001', '       930', '001', '1 ', '   930', 0, 'Q', '001', '   101', TIMESTAMP '2024-05-10 10:30:00', 1319.40, 1319.40, 5923, '001', '     2'),
  ('001', '       939', '001', '1 ', '   939', 0, 'Q', '001', '   101', TIMESTAMP '2024-05-20 09:00:00', 0, 0, 5116, '001', '     2');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, sitkit, sitmov, lanest, qtdmov,
                    vlrmov, vlruni, qtdfut, qtdpen, qtd_cm, flgfut, signat, vlrdes, filori, numori, iteori)
SELECT '001', v.seq, v.ite, '001', v.mat, 1, 11, 0, '2', 'N', v.lan, v.qtd, v.vlr, round(v.vlr / v.qtd, 4), v.fut, v.pen,
       v.qtd, v.flg, 1, 0, v.filori, v.numori, v.iteori
  FROM (VALUES ('       930', 1, '  301', 'R', 10, 799.00, 5, 8, 'F', NULL, NULL, NULL),
               ('       930', 2, '  302', 'R', 1, 120.00, 1, 1, 'F', NULL, NULL, NULL),
               ('       930', 3, '  302', 'R', 1, 120.00, 1, 1, 'F', NULL, NULL, NULL),
               ('       930', 4, '  302', 'R', 1, 120.00, 1, 1, 'F', NULL, NULL, NULL),
               ('       930', 5, '  302', 'R', 1, 120.00, 1, 1, 'F', NULL, NULL, NULL),
               ('       930', 6, '  302', 'R', 4, 40.40, 4, 4, 'F', NULL, NULL, NULL),
               ('       939', 1, '  301', 'S', 2, 159.80, NULL, 0, NULL, '001', '       930', 1))
       AS v(seq, ite, mat, lan, qtd, vlr, fut, pen, flg, filori, numori, iteori);
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, filend, numend, codmul,
                    qtdite, qtdent, vlrite, vlrcus, vlrpgt, flgest, filive, seqive, numive)
SELECT '001', 'O', '00000930', v.ite, v.ite, '001', v.mat, 1, 11, '5', '001', 1, 5, v.qtd, 0, v.vlrite, v.cus, v.pgt,
       'E', '001', '       930', v.ite
  FROM (VALUES (1, '  301', 10, 79.90, 320.00, 799.00), (2, '  302', 1, 120.00, 60.00, 120.00),
               (3, '  302', 1, 120.00, 60.00, 120.00), (4, '  302', 1, 120.00, 60.00, 120.00),
               (5, '  302', 1, 120.00, 60.00, 120.00), (6, '  302', 4, 10.10, 10.10, 10.10))
       AS v(ite, mat, qtd, vlrite, cus, pgt);
INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, contem, flgest, signat) VALUES
  ('001', 9931, '001', '       930', 1, 3, 'E', 1), ('001', 9932, '001', '       930', 2, 0, 'A', 1),
  ('001', 9933, '001', '       930', 3, 0, 'A', 1), ('001', 9934, '001', '       930', 4, 0, 'A', 1),
  ('001', 9935, '001', '       930', 5, 0, 'A', 1);
)SQL";

} // namespace

// The four tables moved whole, the save refused because another station changed one of them;
// the user gives them up (unticks them) and saves the rest: the tables and their picking rows
// stay as they were.
TEST_F(EntregaFuturaTela, PickingRowsOfItemsGivenUpAfterAFailedSaveStayAsTheyWere)
{
    suite->Exec(QString::fromUtf8(kVendaComRemessa));
    Pesquisa();
    // Each table is a whole item of quantity 1, so moving that one marks the original for
    // cancellation. These marks are what must have no effect once the rows are unticked.
    for (int item = 2; item <= 5; ++item) {
        Linha(930, item);
        Escolhe("TIPENT", u"2"_s);
        Linha(930, item);
        Celula("ENTREGAR", u"1"_s);
        EXPECT_EQ(Campo("CANCELA_ORIGINAL"), u"T"_s) << item;
    }
    // another station changes a table meanwhile
    suite->Db().ExecuteDirect(u"UPDATE tt_ive SET signat = signat + 1 WHERE sequen = '       930' AND numite = 3"_s);
    // Taken after the other station's change, so that change does not count as a difference.
    const QStringList antes = Tabelas();
    respostas.Clear();
    QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_F12);
    EXPECT_EQ(respostas.Texts(), QStringList{u"O item 001/1-930-3 foi alterado por outra estação depois da pesquisa. "
                                             u"Nada foi gravado; pesquise novamente para ver os valores atuais."_s});
    EXPECT_EQ(Tabelas(), antes);
    // The rows were ticked, so one toggle each leaves them out of the next save. Their edits stay
    // in the grid, types and quantities included.
    for (int item = 2; item <= 5; ++item) {
        Linha(930, item);
        Marca("APLICA");
    }
    respostas.Clear();
    QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_F12);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
    EXPECT_FALSE(tela->ModoEdicao());
    // The second save succeeds, but the rows still ticked hold no change, so the tables must be
    // exactly the same as before the first one.
    EXPECT_EQ(Tabelas(), antes);
    // Item 1 was already picked and the four tables have rows not started; a picking row cancelled
    // in spite of the untick would show as C. Item 6 has no picking row.
    EXPECT_EQ(Valor(u"SELECT string_agg(numive || ':' || flgest, ',' ORDER BY numive) FROM tt_ivo WHERE seqive = '       930'"_s),
              u"1:E,2:A,3:A,4:A,5:A"_s);
}

// Another station changes the DAV item of one moved table and a picking row of another: the
// save names those two, in the grid's order, and writes nothing; given up, the others move.
TEST_F(EntregaFuturaTela, ADavItemOrPickingRowChangedElsewhereNamesItsOwnItem)
{
    suite->Exec(QString::fromUtf8(kVendaComRemessa));
    Pesquisa();
    for (int item = 2; item <= 5; ++item) {
        Linha(930, item);
        Escolhe("TIPENT", u"2"_s);
        Linha(930, item);
        Celula("ENTREGAR", u"1"_s);
    }
    // Two different signs of change: the quantity of DAV item 4, and the signat of the picking row
    // of item 5. Neither touches the sale item itself, so the save has to compare all three tables
    // to name both.
    suite->Db().ExecuteDirect(u"UPDATE tt_ior SET qtdite = qtdite + 1 WHERE numped = '00000930' AND numite = 4;"
                              "UPDATE tt_ivo SET signat = signat + 1 WHERE seqive = '       930' AND numive = 5"_s);
    const QStringList antes = Tabelas();
    respostas.Clear();
    QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_F12);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Os itens 001/1-930-4, 001/1-930-5 foram alterados por outra estação depois "
                                             u"da pesquisa. Nada foi gravado; pesquise novamente para ver os valores "
                                             u"atuais."_s});
    EXPECT_EQ(Tabelas(), antes);
    // Only the two items named in the message are given up. Items 2 and 3 stay ticked with their
    // moves and must now go through on the data of the first search.
    for (int item = 4; item <= 5; ++item) {
        Linha(930, item);
        Marca("APLICA");
    }
    respostas.Clear();
    QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_F12);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
    // the tables' DAV items: 2 and 3 moved whole to type 2 (the old ones cancelled), 4 and 5 as they were
    EXPECT_EQ(Valor(u"SELECT string_agg(CASE WHEN numite <= 5 THEN numite::text ELSE 'nova' END || ':' || tipent || ':' "
                    u"|| flgest, ',' ORDER BY numite) FROM tt_ior WHERE numped = '00000930' AND numite NOT IN (1, 6)"_s),
              u"2:5:C,3:5:C,4:5:E,5:5:E,nova:2:E,nova:2:E"_s);
}

// A move's pair of DAV items keeps the cost and the paid value to the cent: 10,10 over 4
// tables, 3 moved.
TEST_F(EntregaFuturaTela, AMovedPartKeepsTheDavItemsCostAndPaidValueToTheCent)
{
    // The price is chosen for its rounding: 10.10 over 4 tables is 2.525 each. Rounded on their
    // own, one table (2.53) and three tables (7.58) would add up to 10.11. The part that stays
    // gets 2.53 and the moved part the remainder, 7.57.
    suite->Exec(QString::fromUtf8(kVendaComRemessa));
    Pesquisa();
    Linha(930, 6);
    Escolhe("TIPENT", u"2"_s);
    Linha(930, 6);
    Celula("ENTREGAR", u"3"_s);
    respostas.Clear();
    QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_F12);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
    EXPECT_EQ(logistica::Coluna(suite->Geral(), u"SELECT numite || ':' || tipent || ':' || qtdite || ':' || vlrcus || ':' || vlrpgt "
                                     u"FROM tt_ior WHERE numped = '00000930' AND numite IN (6, 7) ORDER BY numite"_s),
              (QStringList{u"6:5:1.0000:2.53:2.53"_s, u"7:2:3.0000:7.57:7.57"_s}));
}

// A quantity typed that is not a number, or that the column cannot hold, is refused by the
// field's reader naming the column; the row keeps what it had.
TEST_F(EntregaFuturaTela, AQuantityThatIsNotANumberOrTooLargeIsRefusedNamingTheColumn)
{
    suite->Exec(QString::fromUtf8(kVendaComRemessa));
    Pesquisa();
    // The first two texts are not numbers; the third is one but lies above the largest value of
    // the column, 99999999,9999, and gets a different message with the range.
    struct Caso {
        const char *digitado;
        const char *mensagem;
    } casos[] = {
        {"abc", "\"abc\" não é um número válido para \"Quantidade a Entregar\". Informe o número com a vírgula antes "
                "dos decimais, como 1234,56."},
        {"4x", "\"4x\" não é um número válido para \"Quantidade a Entregar\". Informe o número com a vírgula antes "
               "dos decimais, como 1234,56."},
        {"1000000000", "1000000000 não é um valor válido para o campo \"Quantidade a Entregar\". O intervalo válido é de "
                       "-99999999,9999 até 99999999,9999."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        respostas.Clear();
        Linha(930, 1);
        Celula("ENTREGAR", QString::fromLatin1(c.digitado));
        Linha(930, 1);
        EXPECT_EQ(respostas.Texts(), QStringList{QString::fromUtf8(c.mensagem)});
        // The row starts with the 3 already released and 5 in future delivery, and a refused text
        // must leave both.
        EXPECT_DOUBLE_EQ(Num("ENTREGAR"), 3);
        EXPECT_DOUBLE_EQ(Num("QTDFUT"), 5);
    }
    // a quantity with the decimal comma and the thousands point is one
    respostas.Clear();
    // The comma is the decimal sign here, so this is 4 and not four thousand. One more than the 3
    // released, it takes the future quantity from 5 to 4.
    Celula("ENTREGAR", u"4,000"_s);
    Linha(930, 1);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
    EXPECT_DOUBLE_EQ(Num("ENTREGAR"), 4);
    EXPECT_DOUBLE_EQ(Num("QTDFUT"), 4);
}

namespace {

// The screen on the whole demo store, as the run command loads it: its future-delivery sales.
class EntregaFuturaDemo : public EntregaFuturaTela {
public:
    static void SetUpTestSuite()
    {
        // Uses the suite pointer inherited from the base fixture, so the inherited helpers work on
        // the demo database without change.
        suite = new DatabaseSuite(u"entrega_futura_demo"_s);
        // Roles belong to the whole PostgreSQL cluster and not to one database, so test programs
        // loading these scripts at the same time would meet there. The lock is kept in a variable
        // and so lasts until all the scripts have run.
        const auto papeis = testdb::lockClusterRoles();
        for (const QString &script : ArquivosProjeto(u"db/demo"_s, u"*.sql"_s))
            suite->Exec(LeArquivoProjeto(script));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        // Does not call the base version: nothing is deleted or inserted, and a change made by one
        // test stays for the next. The tests that save therefore each work on a note of their own,
        // 6102 and 6101. The inherited TearDown still runs.
        PermissoesSessao = QBitArray(500);
        tela = Abre(suite->Geral());
    }
    // Goes to the row of demo note 61xx, item n.
    void LinhaDemo(int nota, int item)
    {
        ASSERT_TRUE(Grade().Locate(u"SEQUEN;NUMITE"_s, {QString::number(nota).rightJustified(10, u' '), item}))
            << nota << "-" << item;
    }
    QString Documento() const { return Campo("DOCUME").trimmed() + u'-' + Campo("NUMITE"); }
};

} // namespace

// Note 6102: 10 Bermudas, 2 sent by remittance 6109, 3 released and picked, 5 still in future
// delivery. The screen shows what was released and not delivered as pending; releasing one
// more leaves 4 in future delivery and the released goods reserved, now 4.
TEST_F(EntregaFuturaDemo, Note6102ReleasesOneMoreOfWhatItStillHasInFutureDelivery)
{
    Pesquisa();
    // only this row is saved (the sunscreen without a batch would stop the save)
    Clica("tbDesmarcaTodos");
    LinhaDemo(6102, 1);
    Marca("APLICA");
    LinhaDemo(6102, 1);
    // The figures add up to the 10 sold: 5 in future delivery, 2 delivered and 3 released but not
    // yet delivered. Those 3 are also the quantity to deliver that the row starts with.
    EXPECT_EQ(QStringList({Campo("QTDMOV"), Campo("QTDFUT"), Campo("QTDJAENT"), Campo("QTDPEN"), Campo("ENTREGAR"),
                           Campo("QTDSEP")}).join(u'/'),
              u"10.0000/5.0000/2.0000/3.0000/3.0000/3.0000"_s);
    // What the stock view holds reserved for this sale's items; zero when it has no row.
    const auto reserva = [this] {
        return Valor(u"SELECT COALESCE(sum(qtdres), 0) FROM tv_reserva WHERE origem = 'IVE' AND seqori = '      6102'"_s);
    };
    EXPECT_EQ(reserva(), u"3.0000"_s);
    // The cell holds the total released and not yet delivered, not an addition to it: 4 in place
    // of 3 releases one more, and 2 + 4 + 4 is 10 again.
    Celula("ENTREGAR", u"4"_s);
    LinhaDemo(6102, 1);
    EXPECT_DOUBLE_EQ(Num("QTDFUT"), 4);
    EXPECT_DOUBLE_EQ(Num("QTDPEN"), 4);
    respostas.Clear();
    QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_F12);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
    // The stored qtdpen is not the one on screen: it is all that has not been delivered, released
    // or still future, so it stays at 10 - 2 = 8 while the future part goes down to 4.
    EXPECT_EQ(Valor(u"SELECT qtdmov || '/' || qtdfut || '/' || qtdpen FROM tt_ive WHERE sequen = '      6102' AND numite = 1"_s),
              u"10.0000/4.0000/8.0000"_s);
    EXPECT_EQ(reserva(), u"4.0000"_s);
}

// Note 6101's 3 T-shirts, nothing released: they move to another type whole (the old pair
// cancelled), never more than they are.
TEST_F(EntregaFuturaDemo, Note6101sTShirtsMoveWholeAndNeverMoreThanTheyAre)
{
    Pesquisa();
    Clica("tbDesmarcaTodos");
    LinhaDemo(6101, 1);
    Marca("APLICA");
    LinhaDemo(6101, 1);
    // Nothing was released or delivered, so all 3 are in future delivery and the row starts with 0
    // to deliver.
    EXPECT_EQ(QStringList({Campo("QTDFUT"), Campo("QTDJAENT"), Campo("QTDPEN"), Campo("ENTREGAR")}).join(u'/'),
              u"3.0000/0.0000/0.0000/0.0000"_s);
    const QString item = Documento();
    Escolhe("TIPENT", u"0"_s);
    LinhaDemo(6101, 1);
    // Twice what the item has. The cell takes it and it is the save that refuses, giving the
    // bounds of 0 and 3.
    Celula("ENTREGAR", u"6"_s);
    // Only the rows of this sale and its DAV, since the demo store holds many others; the purchase
    // links are included because a whole move changes them as well.
    const auto tabelas = [this] {
        return logistica::Coluna(suite->Geral(), u"SELECT x::text FROM tt_ive x WHERE sequen = '      6101' UNION ALL "
                                      u"SELECT x::text FROM tt_ior x WHERE numped = '00000611' UNION ALL "
                                      u"SELECT x::text FROM tt_ivexipe x WHERE seqive = '      6101' ORDER BY 1"_s);
    };
    const QStringList antes = tabelas();
    respostas.Clear();
    QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_F12);
    EXPECT_EQ(respostas.Texts(), QStringList{u"A quantidade a ser entregue para o item "_s + item +
                                             u" deve variar entre 0.0000 e 3.0000!"_s});
    EXPECT_EQ(tabelas(), antes);
    LinhaDemo(6101, 1);
    // The corrected quantity equals all the item has, so the move cancels the original pair and
    // does not split it.
    Celula("ENTREGAR", u"3"_s);
    LinhaDemo(6101, 1);
    EXPECT_EQ(Campo("CANCELA_ORIGINAL"), u"T"_s);
    respostas.Clear();
    QTest::keyClick(W<DBGrid>("gridEntrega"), Qt::Key_F12);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
    // The cancelled item keeps its quantity and value, and the new item 3 repeats both; item 2 of
    // the same sale is not touched.
    EXPECT_EQ(logistica::Coluna(suite->Geral(), u"SELECT numite || ':' || sitmov || ':' || qtdmov || ':' || vlrmov FROM tt_ive "
                                     u"WHERE sequen = '      6101' ORDER BY numite"_s),
              (QStringList{u"1:C:3.0000:149.70"_s, u"2:N:1.0000:159.90"_s, u"3:N:3.0000:149.70"_s}));
    EXPECT_EQ(logistica::Coluna(suite->Geral(), u"SELECT numite || ':' || tipent || ':' || flgest || ':' || qtdite || ':' || numive "
                                     u"FROM tt_ior WHERE numped = '00000611' ORDER BY numite"_s),
              (QStringList{u"1:5:C:3.0000:1"_s, u"2:5:E:1.0000:2"_s, u"3:0:E:3.0000:3"_s}));
    // the T-shirt's purchase link goes with the cancelled item
    EXPECT_EQ(Valor(u"SELECT string_agg(numive || ':' || flgest, ',' ORDER BY numive) FROM tt_ivexipe WHERE seqive = '      6101'"_s),
              u"1:C,2:E"_s);
}

// On a screen of 1366 by 768 with the filter panel as it opens, the two columns the user types
// into show after a search.
TEST_F(EntregaFuturaDemo, TheColumnsToTypeIntoShowOnAScreenOf1366By768)
{
    TfrmMenu *anterior = frmMenu;
    const bool login = LoginPendente;
    LoginPendente = false;   // the session is the test's own
    auto menu = std::make_unique<TfrmMenu>();
    frmMenu = menu.get();
    menu->DefineEncerramento([] {});
    menu->show();
    menu->showNormal();
    menu->setWindowState(Qt::WindowNoState);
    menu->resize(1366, 768);
    // The main window's area takes the screen over, so destroying the menu destroys it too. The
    // fixture's QPointers then read null and TearDown does not delete it again.
    QMdiSubWindow *janela = menu->AreaTrabalho()->addSubWindow(tela);
    janela->showMaximized();
    QCoreApplication::processEvents();
    // The check is about this exact size; on a display that does not grant it, the test stops here
    // instead of judging another width.
    ASSERT_EQ(menu->size(), QSize(1366, 768));
    Pesquisa();
    QCoreApplication::processEvents();
    auto *grade = W<DBGrid>("gridEntrega");
    const QRect visivel = grade->viewport()->rect();
    for (const char *campo : {"ENTREGAR", "TIPENT"}) {
        // The cell must lie wholly inside the visible part of the grid, not just begin there. The
        // first row is enough, as the columns have the same place in each row.
        const QRect celula = grade->visualRect(grade->model()->index(0, grade->ColumnIndex(QLatin1String(campo))));
        EXPECT_TRUE(visivel.contains(celula)) << campo << " " << celula.x() << "+" << celula.width() << " of "
                                              << visivel.width();
    }
    SalvaTela(menu.get(), u"frmEfetivaEntregaFutura_demo_1366x768"_s);
    // back to the search: the filters are there again
    respostas.Queue(mb::IDYES);
    Clica("btCancelar");
    EXPECT_TRUE(W<QWidget>("grbParceiro")->isVisible());
    // Destroys the main window, and the screen with it, before the globals it may be reached
    // through are put back.
    menu.reset();
    frmMenu = anterior;
    LoginPendente = login;
}
