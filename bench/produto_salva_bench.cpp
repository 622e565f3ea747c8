// Saving a product on the product registration screen: a product of 400 grade items (20
// colours x 20 sizes) with a price in each of 20 price tables, a balance row in each of 5
// branches, a supplier row, a purchase reference, a sales reference and a custom-field row per
// item. Each round loads the product into the screen's data module, changes it everywhere (the
// description, every item's markup, every price, every balance row's location, every supplier
// row's purchase price, every purchase reference or only 4 of them: 11,201 rows or 10,805),
// runs the save's checks alone (their client time should stay under 100 ms), and saves it
// through the screen's save (the checks included); then the same rows are written by one set
// statement per table (the rows bound as one JSON array) and by plain prepared UPDATEs by key,
// each in one transaction on the same connection. The medians are printed side by side, with
// the save's round trips.
// Run only this one with: bench/run.sh --benchmark_filter=Produto_Salva
#include "support/paths.h"
#include "conexoes_sessao.h"
#include "mediana.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "platform/widgets/dbcontrols.h"
#include "products/ljdcdpro.h"
#include "products/ljfcdpro.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>
#include <functional>

using namespace Qt::StringLiterals;

namespace produto_salva_bench {

// The product's grade and the lists of each item (two colours and sizes, tables and branches in
// the smoke run).
const int kCores = Tamanho(20, 2), kTamanhos = Tamanho(20, 2), kTabelasPreco = Tamanho(20, 2),
          kFiliaisLoja = Tamanho(5, 2);

// The product 001/ 9100 of grade 50 (colours 501-520, sizes 601-620: %1 and %2 of them), its
// items' prices in the tables 101-120 (%3), balances in branches 001-005 (%4), a supplier with a reference per item, a sales
// reference per item and the items' custom fields (a column of the installation's own). The
// triggers and foreign-key checks are off, as in a bulk load; the rows are consistent.
const char *const kLoja = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
ALTER TABLE tp_gra ADD COLUMN obsgra varchar(20);
INSERT INTO td_fil (codfil, nomfil, filati, ufloja)
SELECT lpad(f::text, 3, '0'), 'LOJA ' || f, 'T', 'SP' FROM generate_series(1, %4) f
ON CONFLICT (codfil) DO NOTHING;
INSERT INTO td_icm (codtab, resicm) VALUES (902, '18,00') ON CONFLICT DO NOTHING;
INSERT INTO td_div (codtab, nomdiv) VALUES (50, 'COR DA COLEÇÃO');
INSERT INTO tt_div (codite, coddiv, nomite, nomext, orddiv)
SELECT 500 + c, 50, 'COR ' || c, 'COR ' || c, c FROM generate_series(1, %1) c;
INSERT INTO td_sub (codtab, nomsub) VALUES (50, 'NUMERAÇÃO');
INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon)
SELECT 600 + t, 50, 'N' || t, 'NÚMERO ' || t, t, 1 FROM generate_series(1, %2) t;
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (50, 'COLEÇÃO', 50, 50);
INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo)
SELECT '001', 100 + n, 'TABELA ' || lpad(n::text, 2, '0'), 'R', 1 FROM generate_series(1, %3) n;
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart, class1, class2, class3,
                    class4, unidad, unifor, valcon, codncm, oripro, valest, numite, datcad, sitipi, codenq, sitpis,
                    sitcof, resipi, resirr, codfps, usalot, tipdoc, arrtru, codrgc, codctr, etique, clsxyz, clsabc,
                    brinde, codsaz, montar, codimg, estche, balsim, decima, contra, contro, iiptpr, signat, atu_em)
VALUES ('001', ' 9100', 'TÊNIS DA COLEÇÃO', 'TÊNIS', 'TENIS DA COLECAO', 'TN9100', 50, '0', 1, 1, 1, 1, 1, 'UN', 'UN',
        1, '61091000', '0', 'T', 0, localtimestamp(0), '99', '999', '01', '01', '0', '0', 4, 'F', 'N', 'A', 1, 1, 1,
        1, 1, '0', 1, 'F', 1, 'T', 'F', 'F', 'F', 'F', 'P', 2, localtimestamp(0));
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred)
VALUES ('001', ' 9100', 'SP', 0, 902, '0', 'F', 'N');
CREATE TEMP TABLE ps_gra AS
SELECT 500 + c AS codcor, 600 + t AS codtam FROM generate_series(1, %1) c CROSS JOIN generate_series(1, %2) t;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, qtdmul, graati, unidad, unifor, valcon, markup)
SELECT '001', ' 9100', codcor, codtam, 'TN9100-' || codcor || '-' || codtam, 1, 'T', 'UN', 'UN', 1, 10 FROM ps_gra;
INSERT INTO tp_gra (filmat, codmat, codcor, codtam, obsgra) SELECT '001', ' 9100', codcor, codtam, 'OBS' FROM ps_gra;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest)
SELECT '001', 100 + n, '001', ' 9100', codcor, codtam, 20 + n, 'R', 'T' FROM ps_gra CROSS JOIN generate_series(1, %3) n;
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, movest)
SELECT lpad(f::text, 3, '0'), '001', ' 9100', codcor, codtam, 0, 'T' FROM ps_gra CROSS JOIN generate_series(1, %4) f;
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, ordped, precom)
SELECT '001', ' 9100', codcor, codtam, '001', '   101', 'F', 1, 10 FROM ps_gra;
INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor)
SELECT '001', ' 9100', codcor, codtam, '001', '   101', 'F', 'F9100-' || codcor || '-' || codtam FROM ps_gra;
INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean)
SELECT '001', 'V9100-' || codcor || '-' || codtam, '001', ' 9100', codcor, codtam, 2 FROM ps_gra;
RESET session_replication_role;
DROP TABLE ps_gra;
ANALYZE;
)SQL";

// Both keys repeat what kLoja inserts, and the leading blank of " 9100" is part of the stored
// code: without it the load finds no product and the keyed UPDATEs touch no row.
const QString kFilmat = u"001"_s;
const QString kCodmat = u" 9100"_s;
// Rounds asked of the benchmark through Vezes. Each statistic below is a median over the rounds
// that ran, so one slow round does not shift it much.
constexpr int kRodadas = 7;

QString Carga()
{
    // The first three fields are the load averages over 1, 5 and 15 minutes: "0.52 0.48 0.40 1/300
    // 4242" becomes "0.52 0.48 0.40". Where the file cannot be opened the text is empty and the
    // report goes on without it.
    QFile f(u"/proc/loadavg"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

// The screen with the other half of its operations done as the save needs them: the product
// loaded by the data module, the price completion with nothing missing, the lookups of the
// checks answering "nothing in the way".
class TelaBench : public TfrmProduto {
public:
    using TfrmProduto::TfrmProduto;
    // Each member below replaces a virtual of TfrmProduto, and override makes the compiler refuse
    // it if the base signature changes. Otherwise the real operation would quietly run inside the
    // timed save.
    void TravaCabecalho(bool) override {}
    void CarregaProduto(bool) override {}
    void PreencheOpcoesUnicas() override {}
    void LimpaNavegador() override {}
    void cbMultiploEstoqueFiltraClick() override {}
    void Bloqueia(bool, int) override {}
    void CriaPrecosFaltantes() override {}
    void CompletaPrecosItemGrade() override {}
    void ApagaPrecosItemGrade(const QString &, const QString &) override {}
    QString ValidaITP() override { return {}; }
    bool ClasseCombustivel() override { return false; }
    bool EhModeloNCM(const QString &, const QString &) override { return false; }
    QString VerificaReferenciaEmUso(const QString &, const QString &) override { return {}; }
    void FiltraSugestoesVenda() override {}
    void ConfiguraSugestao(const QString &) override {}
    bool ItemEhKit(const QString &, const QString &, const QString &, const QString &) override { return false; }
    void AplicaModeloNCM(int, const QString &) override {}
};

// Owns all that a run needs: the database, the borrowed connections, the answerer, the data module
// and the screen. The constructor builds them in order of dependence and the destructor takes them
// down in reverse, putting back the globals it changed.
struct Ambiente {
    QString banco;
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas conexoes;
    // Its Texts() must still be empty after a save; any entry ends the benchmark as a save that
    // did not finish. It is created before the data module and the screen and released after them,
    // so it is there for their whole life.
    std::unique_ptr<ScriptedAnswerer> respostas;
    std::unique_ptr<TdmProduto> dm;
    std::unique_ptr<TelaBench> tela;
    // The values found on entry, kept so that the destructor can give them back: these globals
    // belong to the process and outlive this object.
    QString filialAntes;
    quint8 tipoBancoAntes = 0;
    std::function<void(QWidget *)> impostosAntes;

    Ambiente()
    {
        QElapsedTimer relogio;
        relogio.start();
        banco = testdb::createDatabase(u"produto_salva_bench"_s);
        // Both session connections are closed and reopened on the new database before any script
        // runs, so the screen, the data module and the comparison statements all see the same
        // rows.
        conexoes.geral->Close();
        conexoes.geral->Open(testdb::params(banco));
        conexoes.db->Close();
        conexoes.db->Open(testdb::params(banco));
        // Sorting by name fixes the order in which the scripts run, whatever order the file system
        // lists them in.
        const QStringList demo =
            QDir(testpaths::SourceDir() + QStringLiteral("/db/demo")).entryList({u"*.sql"_s}, QDir::Files, QDir::Name);
        for (const QString &arquivo : demo)
            conexoes.geral->ExecuteDirect(LeArquivoProjeto(u"db/demo/"_s + arquivo));
        // Each arg() fills the lowest-numbered marker left, in all its places, so the order of the
        // calls must follow %1 to %4. The script goes through the superuser because setting
        // session_replication_role normally needs that right. It runs after the demo scripts,
        // whose tables it fills.
        testdb::superuserExec(banco, QString::fromUtf8(kLoja).arg(kCores).arg(kTamanhos).arg(kTabelasPreco).arg(kFiliaisLoja));
        std::fprintf(stderr, "loja: produto de 400 itens em %.1f s\n", relogio.elapsed() / 1000.0);
        SetUserTemporaryFolder(pasta.path() + u"/tmp"_s);
        DefineTipoBanco(1);
        // std::exchange sets the new value and hands back the old one in one step. The next line
        // does the same with the static hook, which stays empty during the run.
        tipoBancoAntes = std::exchange(TipoBancoLogin, quint8(1));
        impostosAntes = std::exchange(TfrmProduto::AtualizacaoImpostosFornecedor, nullptr);
        filialAntes = FilialTrabalho;
        // Set before the data module and the screen are created, so that they already find branch
        // 001 as the working one.
        FilialTrabalho = kFilmat;
        respostas = std::make_unique<ScriptedAnswerer>();
        dm = std::make_unique<TdmProduto>();
        tela = std::make_unique<TelaBench>();
        tela->FormCreate();
        // SP is the one state for which kLoja gives the product a TT_IUF row.
        tela->EstadosFiliais() = {u"SP"_s};
    }
    ~Ambiente()
    {
        // The screen goes before the data module it shows, and both go before the connections are
        // returned. The database is dropped last, since PostgreSQL refuses a plain drop while
        // sessions are still connected to it.
        tela.reset();
        dm.reset();
        respostas.reset();
        FilialTrabalho = filialAntes;
        TipoBancoLogin = tipoBancoAntes;
        TfrmProduto::AtualizacaoImpostosFornecedor = impostosAntes;
        conexoes.Devolve();
        // Cleared while pasta still exists: the member is destroyed, and its folder removed, only
        // after this body ends.
        SetUserTemporaryFolder(QString());
        testdb::dropDatabase(banco);
    }

    // The product in the data module and the screen in edit mode, each combo of the checks
    // showing the value of its field.
    void Carrega()
    {
        // Every round reads the product again, so the edits start from what the plain UPDATEs of
        // the round before left in the database, not from rows cached by the last save.
        for (Query *q : dm->DoProduto())
            dm->AbreParaProduto(*q, kFilmat, kCodmat);
        tela->DefineEdicao(true);
        // Edit() needs the row just loaded, so it comes after the opening loop. The product row
        // stays in edit state for the description change made by the benchmark.
        dm->Produto->Edit();
        // Display texts for the three combos whose text differs from the stored value; for the
        // others the value itself serves as the text.
        const QMap<QString, QString> textos{{u"cbRESIPI"_s, u"0,00"_s}, {u"cbRESIRR"_s, u"0,00"_s},
                                            {u"DBTIPDOC"_s, u"Não Informado"_s}};
        for (const char *nome : {"cbTipo", "db_ARRTRU", "cbCTR", "cbDepto", "cbClasse1", "cbClasse2", "cbClasse3",
                                 "cbClasse4", "cbEtique", "cbXYZ", "cbABC", "cbBrinde", "cbSaz", "cb_montar",
                                 "cb_SITIPI", "cb_SITPIS", "cb_SITCOF", "cb_Finalidade", "cbRESIPI", "cbRESIRR",
                                 "DBTIPDOC", "cb_Unidad", "cb_Unifor", "cb_origempro", "cb_CODENQ"}) {
            // findChild gives null for a name the screen lacks, and the pointer is used at once,
            // so each name listed must be a DBComboBox of the screen.
            auto *c = tela->findChild<DBComboBox *>(QString::fromLatin1(nome));
            const QString valor = c->GetField()->AsString();
            // The screen lives through all the rounds, so the value is added only when no item
            // carries it yet. A value added in round 1 is found in round 2, and the list does not
            // grow.
            if (c->findData(valor) < 0)
                c->AddItem(textos.value(QString::fromLatin1(nome), valor), valor);
            // Comes after the item is added, so that the combo can select the field's value from a
            // list that now has it.
            c->Refresh();
        }
        // 902 and, below, 0 are the RESICM and SUBTRI that kLoja writes in the product's TT_IUF
        // row. They are given here as constants instead of being read from the combo's field.
        auto *icm = tela->findChild<DBComboBox *>(u"DBRESICM"_s);
        if (icm->findData(u"902"_s) < 0)
            icm->AddItem(u"18,00"_s, u"902"_s);
        icm->Refresh();
        auto *st = tela->findChild<DBComboBox *>(u"DBSUBTRI"_s);
        if (st->findData(u"0"_s) < 0)
            st->AddItem(u"0 - Tributado"_s, u"0"_s);
        st->Refresh();
        // A plain QComboBox, so its selection has to be set by hand. The item's data is 50, the
        // CODGRA of the product.
        auto *grade = tela->findChild<QComboBox *>(u"cbGrade"_s);
        if (grade->count() == 0)
            grade->addItem(u"COLEÇÃO"_s, 50);
        grade->setCurrentIndex(0);
    }
};

// Sets a field on every row of a list (on the first ones given), its filter off, as the user's
// edits leave them cached.
template <typename Valor>
int MudaTodas(Query *q, const char *campo, Valor valor, int ate = -1)
{
    // With the filter on, the walk would reach only the visible rows. It is switched off for the
    // walk and put back as it was found.
    const bool filtrado = q->Filtered();
    q->SetFiltered(false);
    int n = 0;
    // n starts at 0 and only grows, so the default -1 never matches and the walk ends at Eof. With
    // ate = 4 it stops after the fourth row, and a limit above the row count simply ends at Eof.
    for (q->First(); !q->Eof() && n != ate; q->Next()) {
        q->Edit();
        // valor(q) is called with the cursor on the row being edited, so a lambda can work out the
        // new value from the old one, as the price change does. This setter is used so that a
        // field marked read-only takes the value too.
        q->FieldByName(QString::fromLatin1(campo)).SetValueOverReadOnly(QVariant(valor(q)));
        q->Post();
        ++n;
    }
    q->SetFiltered(filtrado);
    // Rows posted, not rows in the list; the caller adds them up as the screen's changed rows.
    return n;
}

// The CPU time of this thread, in nanoseconds.
qint64 Cpu()
{
    timespec t{};
    // Time spent blocked on the server does not count, nor does the work of other threads. Against
    // the elapsed time, the difference of two readings therefore shows how much of a save is the
    // client's own work.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // The cast comes before the multiplication so that it is done in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Short form for the lambdas and the description change; it reaches the field through the query's
// current row, so the cursor must already be where the caller wants it.
Field &C(Query *q, const char *campo) { return q->FieldByName(QString::fromLatin1(campo)); }


// The same rows by plain prepared statements by key, in one transaction.
struct Simples {
    // Not owned. The queries run on this same connection, which is what puts their statements
    // inside the transaction opened in Grava.
    Connection *db;
    Query pro, gra, pre, sal, pxf, ref;
    explicit Simples(Connection *c) : db(c), pro(c), gra(c), pre(c), sal(c), pxf(c), ref(c)
    {
        // The texts are set once, here; each round only binds new values and executes.
        pro.SQL().SetText(u"UPDATE TT_PRO SET DESMAT = :V, ATU_EM = localtimestamp, SIGNAT = SIGNAT + 1"
                          u" WHERE FILMAT = :F AND CODMAT = :C"_s);
        gra.SQL().SetText(u"UPDATE TT_GRA SET MARKUP = :V WHERE FILMAT = :F AND CODMAT = :C AND CODCOR = :COR"
                          u" AND CODTAM = :TAM"_s);
        pre.SQL().SetText(u"UPDATE TT_PRE SET PRECOV = :V, ULTREA = localtimestamp WHERE FILPRE = :FP AND CODPRE = :P"
                          u" AND FILMAT = :F AND CODMAT = :C AND CODCOR = :COR AND CODTAM = :TAM"_s);
        // CODMUL = 0 matches the balance rows of kLoja, which are all inserted with 0.
        sal.SQL().SetText(u"UPDATE TT_SAL SET LOCAL1 = :V WHERE CODFIL = :FIL AND FILMAT = :F AND CODMAT = :C"
                          u" AND CODCOR = :COR AND CODTAM = :TAM AND CODMUL = 0"_s);
        // The supplier code is padded on the left to six characters, as inserted by kLoja; the
        // three blanks are part of the key.
        pxf.SQL().SetText(u"UPDATE TT_PXF SET PRECOM = :V WHERE FILMAT = :F AND CODMAT = :C AND CODCOR = :COR"
                          u" AND CODTAM = :TAM AND FILFOR = '001' AND CODFOR = '   101'"_s);
        ref.SQL().SetText(u"UPDATE TT_REF SET REFFOR = :V WHERE FILMAT = :F AND CODMAT = :C AND CODCOR = :COR"
                          u" AND CODTAM = :TAM AND FILFOR = '001' AND CODFOR = '   101'"_s);
    }
    // Binds the four key parameters that the per-item statements share. The product's UPDATE has
    // no COR or TAM, so Grava binds its key separately.
    static void Item(Query &q, int cor, int tam)
    {
        q.ParamByName(u"F"_s).SetAsString(kFilmat);
        q.ParamByName(u"C"_s).SetAsString(kCodmat);
        q.ParamByName(u"COR"_s).SetAsInteger(cor);
        q.ParamByName(u"TAM"_s).SetAsInteger(tam);
    }
    // One execution per row: with the full sizes, 1 for the product plus 400 items x (1 + 20 + 5 +
    // 1 + 1) = 11,201. The result is the sum of the rows the server reports, so a key that matched
    // nothing would show as a lower count.
    int Grava(int rodada)
    {
        int linhas = 0;
        // Opened before the first UPDATE, so that all of them share one transaction and one
        // commit.
        UnitOfWork unidade(*db);
        pro.ParamByName(u"V"_s).SetAsString(u"TÊNIS DA COLEÇÃO %1"_s.arg(rodada));
        pro.ParamByName(u"F"_s).SetAsString(kFilmat);
        pro.ParamByName(u"C"_s).SetAsString(kCodmat);
        pro.ExecSQL();
        linhas += pro.RowsAffected();
        for (int cor = 501; cor < 501 + kCores; ++cor)
            for (int tam = 601; tam < 601 + kTamanhos; ++tam) {
                Item(gra, cor, tam);
                // The parity of the round alternates the value, 11 in odd rounds and 10 in even
                // ones.
                gra.ParamByName(u"V"_s).SetAsFloat(10 + rodada % 2);
                gra.ExecSQL();
                linhas += gra.RowsAffected();
                for (int n = 1; n <= kTabelasPreco; ++n) {
                    Item(pre, cor, tam);
                    pre.ParamByName(u"FP"_s).SetAsString(u"001"_s);
                    pre.ParamByName(u"P"_s).SetAsInteger(100 + n);
                    // Table 103 in round 1 gets 20 + 3 + 1 = 24, and in round 2 goes back to 23,
                    // the price loaded by kLoja.
                    pre.ParamByName(u"V"_s).SetAsFloat(20 + n + rodada % 2);
                    pre.ExecSQL();
                    linhas += pre.RowsAffected();
                }
                for (int f = 1; f <= kFiliaisLoja; ++f) {
                    Item(sal, cor, tam);
                    // The "00" prefix gives the three-character branch code only up to 9 branches;
                    // a larger kFiliaisLoja would need real padding here and in EmConjunto.
                    sal.ParamByName(u"FIL"_s).SetAsString(u"00%1"_s.arg(f));
                    sal.ParamByName(u"V"_s).SetAsString(u"L%1"_s.arg(rodada % 2));
                    sal.ExecSQL();
                    linhas += sal.RowsAffected();
                }
                Item(pxf, cor, tam);
                pxf.ParamByName(u"V"_s).SetAsFloat(10 + rodada % 2);
                pxf.ExecSQL();
                linhas += pxf.RowsAffected();
                Item(ref, cor, tam);
                ref.ParamByName(u"V"_s).SetAsString(u"F9100-%1-%2-%3"_s.arg(cor).arg(tam).arg(rodada % 2));
                ref.ExecSQL();
                linhas += ref.RowsAffected();
            }
        // Inside the caller's timing, so the cost of the commit counts here as it does for the set
        // statements.
        unidade.Commit();
        return linhas;
    }
};

// The same rows by one statement per table, the rows of each bound as one JSON array, in one
// transaction.
struct EmConjunto {
    Connection *db;
    Query pro, gra, pre, sal, pxf, ref;
    explicit EmConjunto(Connection *c) : db(c), pro(c), gra(c), pre(c), sal(c), pxf(c), ref(c)
    {
        // Starts with AND because it is appended to a WHERE already begun; TT_GRA has no other
        // condition, hence its WHERE TRUE. It expects the target as T and the JSON rows as X.
        const QString item = u" AND T.FILMAT = '001' AND T.CODMAT = ' 9100' AND T.CODCOR = X.COR AND T.CODTAM = X.TAM"_s;
        pro.SQL().SetText(u"UPDATE TT_PRO SET DESMAT = :V, ATU_EM = localtimestamp, SIGNAT = SIGNAT + 1"
                          u" WHERE FILMAT = '001' AND CODMAT = ' 9100'"_s);
        // Unquoted column names fold to lower case in PostgreSQL, and the record set looks up its
        // JSON keys by those names. The objects built in Grava must therefore use "cor", "tam" and
        // "v"; a key in capitals would come out as null and join no row.
        gra.SQL().SetText(u"UPDATE TT_GRA T SET MARKUP = X.V FROM JSONB_TO_RECORDSET(CAST(:J AS JSONB))"
                          u" AS X(COR INTEGER, TAM INTEGER, V NUMERIC) WHERE TRUE"_s + item);
        pre.SQL().SetText(u"UPDATE TT_PRE T SET PRECOV = X.V, ULTREA = localtimestamp FROM JSONB_TO_RECORDSET(CAST(:J AS JSONB))"
                          u" AS X(P INTEGER, COR INTEGER, TAM INTEGER, V NUMERIC) WHERE T.FILPRE = '001' AND T.CODPRE = X.P"_s + item);
        sal.SQL().SetText(u"UPDATE TT_SAL T SET LOCAL1 = X.V FROM JSONB_TO_RECORDSET(CAST(:J AS JSONB))"
                          u" AS X(FIL TEXT, COR INTEGER, TAM INTEGER, V TEXT) WHERE T.CODFIL = X.FIL AND T.CODMUL = 0"_s + item);
        pxf.SQL().SetText(u"UPDATE TT_PXF T SET PRECOM = X.V FROM JSONB_TO_RECORDSET(CAST(:J AS JSONB))"
                          u" AS X(COR INTEGER, TAM INTEGER, V NUMERIC) WHERE T.FILFOR = '001' AND T.CODFOR = '   101'"_s + item);
        ref.SQL().SetText(u"UPDATE TT_REF T SET REFFOR = X.V FROM JSONB_TO_RECORDSET(CAST(:J AS JSONB))"
                          u" AS X(COR INTEGER, TAM INTEGER, V TEXT) WHERE T.FILFOR = '001' AND T.CODFOR = '   101'"_s + item);
    }
    // The whole array travels as one text parameter, cast to JSONB by the server, so the number of
    // executions does not grow with the rows. An empty array would update nothing and return 0.
    static int Roda(Query &q, const QJsonArray &linhas)
    {
        q.ParamByName(u"J"_s).SetAsString(QString::fromUtf8(QJsonDocument(linhas).toJson(QJsonDocument::Compact)));
        q.ExecSQL();
        return q.RowsAffected();
    }
    int Grava(int rodada)
    {
        // The arrays are built before the transaction opens but within the caller's timing, so the
        // cost of making the JSON is part of the figure.
        QJsonArray gras, pres, sals, pxfs, refs;
        for (int cor = 501; cor < 501 + kCores; ++cor)
            for (int tam = 601; tam < 601 + kTamanhos; ++tam) {
                gras.append(QJsonObject{{u"cor"_s, cor}, {u"tam"_s, tam}, {u"v"_s, 10 + rodada % 2}});
                // Same formula as in Simples: both write the same values in a given round, and the
                // later one still counts its rows, since an UPDATE counts the rows it matches even
                // when the value is equal.
                for (int n = 1; n <= kTabelasPreco; ++n)
                    pres.append(QJsonObject{{u"p"_s, 100 + n}, {u"cor"_s, cor}, {u"tam"_s, tam}, {u"v"_s, 20 + n + rodada % 2}});
                for (int f = 1; f <= kFiliaisLoja; ++f)
                    sals.append(QJsonObject{{u"fil"_s, u"00%1"_s.arg(f)}, {u"cor"_s, cor}, {u"tam"_s, tam},
                                            {u"v"_s, u"L%1"_s.arg(rodada % 2)}});
                pxfs.append(QJsonObject{{u"cor"_s, cor}, {u"tam"_s, tam}, {u"v"_s, 10 + rodada % 2}});
                refs.append(QJsonObject{{u"cor"_s, cor}, {u"tam"_s, tam},
                                        {u"v"_s, u"F9100-%1-%2-%3"_s.arg(cor).arg(tam).arg(rodada % 2)}});
            }
        UnitOfWork unidade(*db);
        pro.ParamByName(u"V"_s).SetAsString(u"TÊNIS DA COLEÇÃO %1"_s.arg(rodada));
        pro.ExecSQL();
        int linhas = pro.RowsAffected();
        // C++ does not fix the order in which these calls run. That is harmless to the result, as
        // each one updates a different table from its own array.
        linhas += Roda(gra, gras) + Roda(pre, pres) + Roda(sal, sals) + Roda(pxf, pxfs) + Roda(ref, refs);
        unidade.Commit();
        return linhas;
    }
};

// state.range(0): the purchase references changed (pairs of supplier and reference checked
// again by the save), the other lists changed whole.
void Produto_Salva(benchmark::State &state)
{
    const int pares = int(state.range(0));
    // Declared before the two comparison objects, and so destroyed after them: their queries hold
    // a pointer to its connection.
    Ambiente a;
    Simples simples(a.conexoes.geral);
    EmConjunto conjunto(a.conexoes.geral);
    std::vector<qint64> tSalva, tSimples, tConjunto, tCarga, tVerifica, cpuSalva, cpuSimples, cpuVerifica;
    // Overwritten in every round, like the row counts below, so the report shows the last round's
    // figures, while the times are medians.
    quint64 idasSalva = 0, idasSimples = 0;
    QElapsedTimer relogio;
    int rodada = 0, linhas = 0, linhasSimples = 0, linhasConjunto = 0;
    const QString cargaAntes = Carga();
    try {
        for (auto _ : state) {
            ++rodada;
            relogio.start();
            a.Carrega();
            const int r = rodada;
            linhas = 1;
            // Counted as the 1 in linhas. The full sum is 1 + 400 markups + 8,000 prices + 2,000
            // balances + 400 purchase prices + 400 references = 11,201; with 4 references it is
            // 10,805.
            C(a.dm->Produto, "DESMAT").SetAsString(u"TÊNIS DA COLEÇÃO %1"_s.arg(r));
            // The half keeps the screen's markup apart from the 10 or 11 that the other statements
            // leave behind, so each round has a real change to save: 11.5 in round 1, then 10.5.
            linhas += MudaTodas(a.dm->Grade, "MARKUP", [r](Query *) { return 10 + r % 2 + 0.5; });
            // Goes up in odd rounds and down in even ones, so prices do not drift. Table 101
            // starts at 21, becomes 22 in round 1, which the other statements write as well, and
            // returns to 21 in round 2.
            linhas += MudaTodas(a.dm->Preco, "PRECOV", [r](Query *q) { return C(q, "PRECOV").AsFloat() + (r % 2 ? 1 : -1); });
            linhas += MudaTodas(a.dm->qr_Estoque, "LOCAL1", [r](Query *) { return u"B%1"_s.arg(r % 2); });
            linhas += MudaTodas(a.dm->PxF, "PRECOM", [r](Query *) { return 12 + r % 2; });
            // Only the part before a slash is kept, so suffixes do not pile up: "F9100-501-601"
            // becomes "F9100-501-601/1" in round 1.
            linhas += MudaTodas(a.dm->RefCompra, "REFFOR",
                                [r](Query *q) { return QString(C(q, "REFFOR").AsString().section(u'/', 0, 0) + u"/%1"_s.arg(r)); },
                                pares);
            tCarga.push_back(relogio.nsecsElapsed());
            // Emptied before the checks and the save, so that whatever Texts() holds afterwards
            // belongs to this round.
            a.respostas->Clear();
            // the checks alone (they run again inside the save)
            qint64 cpu = Cpu();
            relogio.start();
            TfrmProduto::Validacao v;
            a.tela->ValidaProduto(v);
            tVerifica.push_back(relogio.nsecsElapsed());
            cpuVerifica.push_back(Cpu() - cpu);
            // A warning stops the run just as an error does: the fixture is meant to pass every
            // check, and a product held back by one would give times of something other than a
            // full save.
            if (!v.Erros.isEmpty() || !v.Avisos.isEmpty()) {
                state.SkipWithError(("as verificações recusaram: " + QString(v.Erros + v.Avisos).toStdString()).c_str());
                return;
            }
            // Read after the separate checks, so that their round trips stay out; those the save
            // makes when it checks again are included. Only the general connection is counted.
            quint64 idas = a.conexoes.geral->RoundTrips();
            cpu = Cpu();
            relogio.start();
            const bool gravou = a.tela->Salva();
            tSalva.push_back(relogio.nsecsElapsed());
            cpuSalva.push_back(Cpu() - cpu);
            idasSalva = a.conexoes.geral->RoundTrips() - idas;
            if (!gravou || !a.respostas->Texts().isEmpty()) {
                state.SkipWithError(("a gravação não terminou: " + a.respostas->Texts().join(u" | "_s).toStdString()).c_str());
                return;
            }
            relogio.start();
            linhasConjunto = conjunto.Grava(rodada);
            tConjunto.push_back(relogio.nsecsElapsed());
            // Read again because the set statements have just used the same connection; without
            // this their round trips would be charged to the plain UPDATEs.
            idas = a.conexoes.geral->RoundTrips();
            cpu = Cpu();
            relogio.start();
            linhasSimples = simples.Grava(rodada);
            tSimples.push_back(relogio.nsecsElapsed());
            cpuSimples.push_back(Cpu() - cpu);
            idasSimples = a.conexoes.geral->RoundTrips() - idas;
        }
    } catch (const std::exception &e) {
        // Turns a failure of the database or the screen into a failed benchmark with its message,
        // and returns before medians are taken from incomplete rounds.
        state.SkipWithError(ExceptionText(e).toStdString().c_str());
        return;
    }
    const double salva = Mediana(tSalva), plano = Mediana(tSimples), emConjunto = Mediana(tConjunto);
    state.counters["salva_ms"] = salva;
    state.counters["conjunto_ms"] = emConjunto;
    state.counters["simples_ms"] = plano;
    // Times the save takes relative to the set statements: 300 ms against 100 ms gives 3. The test
    // avoids a division by zero.
    state.counters["razao_conjunto"] = emConjunto > 0 ? salva / emConjunto : 0;
    state.counters["verificacoes_ms"] = Mediana(tVerifica);
    state.counters["linhas"] = linhas;
    state.counters["idas_salva"] = double(idasSalva);
    // The two comparison counts do not depend on pares, because both rewrite every purchase
    // reference: with 4 pairs the screen's count is 10,805 and theirs stays 11,201.
    std::fprintf(stderr,
                 "\ngravação do produto %s/%s (%d itens, %d tabelas, %d filiais, %d referências de compra mudadas),"
                 " mediana de %zu rodadas"
                 " (carga antes %s, depois %s)\n"
                 "  linhas mudadas na tela %d; linhas das instruções em conjunto %d, das simples %d\n"
                 "  carga e mudanças %.1f ms; verificações %.1f ms (CPU %.1f ms)\n"
                 "  gravação da tela %.1f ms; uma instrução por tabela %.1f ms (razão %.2f); instruções simples %.1f ms"
                 " (razão %.2f)\n"
                 "  CPU do programa: gravação %.1f ms, simples %.1f ms; idas ao servidor: gravação %llu, simples %llu\n",
                 qPrintable(kFilmat), qPrintable(kCodmat), kCores * kTamanhos, kTabelasPreco, kFiliaisLoja, pares, tSalva.size(),
                 qPrintable(cargaAntes), qPrintable(Carga()), linhas, linhasConjunto, linhasSimples, Mediana(tCarga),
                 Mediana(tVerifica), Mediana(cpuVerifica), salva, emConjunto, emConjunto > 0 ? salva / emConjunto : 0,
                 plano, plano > 0 ? salva / plano : 0, Mediana(cpuSalva), Mediana(cpuSimples),
                 static_cast<unsigned long long>(idasSalva), static_cast<unsigned long long>(idasSimples));
}
// The time the library itself reports covers a whole round, with the load, the edits, the checks
// and the three ways of writing, so the figures to compare are the counters and the printed
// medians.
BENCHMARK(Produto_Salva)->Apply(Argumentos<4, 400>)->Iterations(Vezes(kRodadas))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace produto_salva_bench
