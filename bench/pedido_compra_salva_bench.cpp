// Saving a new purchase order of 300 items on the large store of bench/gera_estoque.sql,
// through the order screen's real save ("O&K": the checks, the limits, the products the supplier
// does not sell and the writing in one unit of work). The buyer's order: supplier 800001 (its
// standing discount becomes the order's discount line), 300 of its grade items typed by their
// grade reference, 3 of each, each with the supplier's discount for the item accepted in the
// item's discount dialog (so the save replaces the item's product-supplier discounts), and three
// instalments of the net value. Every item has two customer-order lines waiting for a purchase,
// of 2 each, on one DAV item of 4: the first is linked whole, the second split, and each split
// runs PROCESSA_ENCOMENDA on its DAV item (whose update runs the DAV item's balance triggers).
// The order is entered untimed (the requests to the server of each item's entry counted: the
// 2nd, the 150th and the 300th item's are printed); the save is timed with the round trips the session made for it
// (the first save on a new screen, whose statements are prepared then, apart). Beside it, in the
// same run, the same rows (header, items, item discounts, order discounts, instalments) written
// again under another number by one multi-row insert per table sent in one round trip, then
// removed. Between rounds the reservations are put back as they were.
//
// Environment: as the stock benchmarks (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS,
// LJ_BENCH_ESTOQUE_DB). Run only this one with: bench/run.sh --benchmark_filter=PedidoCompraSalva
#include "conexoes_sessao.h"
#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljusessao.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljdlcref.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljflcref.h"
#include "mediana.h"
#include "planos.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfdescontos.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace pedido_compra_salva_bench {

const int kItens = Tamanho(300, 2);
const int kRodadas = Tamanho(7, 2);   // the first, on a new screen, reported apart
const QString kFornecedor = u"800001"_s;
// The DAV whose items the reservations wait for.
const QString kDav = u"99300001"_s;

// The grade items of supplier 800001 (item n of the generator, n % 1000 = 0): their supplier
// discount, the DAV item of each and its two waiting lines (%1: items); the supplier's standing
// discount; the currency of the orders. Idempotent: a reused store keeps what it has, the lines put back as they were.
const char *const kLoja = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
CREATE TEMP TABLE bench_itens AS
SELECT k + 1 AS numite, to_char(1 + (n / 10) / 90000, 'FM000')::char(3) AS filmat,
       lpad(((n / 10) % 90000 + 1)::text, 5)::char(5) AS codmat, (n % 10) / 2 + 1 AS codcor, 11 + n % 2 AS codtam
  FROM generate_series(0, %1 - 1) k, LATERAL (SELECT k * 1000 AS n) x;
-- the currency 0 the store's orders carry, as the demo store holds it
INSERT INTO td_moe (codtab, desmoe, moeati) VALUES ('0', 'REAL', 'T') ON CONFLICT (codtab) DO NOTHING;
UPDATE tt_cli SET descon = -2 WHERE filcli = '001' AND codcli = '800001';
UPDATE tt_rel SET tipdes = 1 WHERE filpar = '001' AND codpar = '800001' AND tippar = 'F';
INSERT INTO tt_dxg (codfil, filmat, codmat, codcor, codtam, filfor, codfor, numdes, descon, tipdes)
SELECT '001', filmat, codmat, codcor, codtam, '001', '800001', 1, 5, '1' FROM bench_itens i
 WHERE NOT EXISTS (SELECT 1 FROM tt_dxg d WHERE d.codfil = '001' AND d.filmat = i.filmat AND d.codmat = i.codmat
                      AND d.codcor = i.codcor AND d.codtam = i.codtam AND d.filfor = '001' AND d.codfor = '800001');
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, flgest)
SELECT '001', 'O', '%2', numite, numite, filmat, codmat, codcor, codtam, 4, 39.90, 'A' FROM bench_itens
ON CONFLICT DO NOTHING;
DELETE FROM tt_ivexipe WHERE filped = '001' AND tipped = 'O' AND numped = '%2';
INSERT INTO tt_ivexipe (codfil, filped, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdenc, flgest, datope)
SELECT '001', '001', 'O', '%2', numite, filmat, codmat, codcor, codtam, 2, 'A', timestamp '2025-12-01 00:00'
  FROM bench_itens CROSS JOIN generate_series(1, 2);
DROP TABLE bench_itens;
)SQL";

QString Carga()
{
    QFile f(u"/proc/loadavg"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

QStringList Valores(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    QStringList v;
    for (q.First(); !q.Eof(); q.Next())
        v << q.Fields(0).AsString();
    return v;
}

// The grade references of the order's items.
QStringList Referencias(Connection &c)
{
    return Valores(c, u"SELECT 'R' || (k * 1000) FROM generate_series(0, %1 - 1) k ORDER BY k"_s.arg(kItens));
}

// One multi-row INSERT of a table's rows chosen by onde, each row's columns changed by the jsonb
// expression troca (over the row t), the values as literals.
QString InsercaoMultipla(Connection &c, const QString &tabela, const QString &onde, const QString &troca)
{
    const QString linhas = u"(SELECT to_jsonb(t) || %1 AS j FROM %2 t WHERE %3) s"_s.arg(troca, tabela, onde);
    const QStringList colunas =
        Valores(c, u"SELECT string_agg(k, ', ') FROM jsonb_object_keys((SELECT j FROM %1 LIMIT 1)) k"_s.arg(linhas));
    const QStringList valores = Valores(
        c, u"SELECT string_agg('(' || (SELECT string_agg(quote_nullable(v), ', ') FROM jsonb_each_text(s.j) e(k, v))"
           " || ')', ', ') FROM %1"_s.arg(linhas));
    if (colunas.value(0).isEmpty() || valores.value(0).isEmpty())
        return {};
    return u"INSERT INTO %1 (%2) VALUES %3;\n"_s.arg(tabela, colunas.value(0), valores.value(0));
}

struct Ambiente {
    QString banco;
    ConexoesSessaoEmprestadas conexoes;
    ScriptedAnswerer respostas;
    QStringList erroBanco;
    std::unique_ptr<TdmAchaGra> dmGra;
    std::unique_ptr<TfrmAchaGra> achaGra;
    std::unique_ptr<TdmAchaRef> dmRef;
    std::unique_ptr<TdmBuscaProdRef> dmBusca;
    std::unique_ptr<TFrmBuscaProdRef> busca;
    std::unique_ptr<TfrmAchaRef> achaRef;
    std::unique_ptr<TfrmAchaPar> achaPar;
    std::unique_ptr<TfrmAutoriza> autoriza;
    QStringList referencias;
    QString limiteAntes;   // the branch's purchase limit, put back at the end

    Ambiente()
    {
        banco = BancoLojaEstoque();
        conexoes.geral->Close();
        conexoes.geral->Open(testdb::params(banco));
        conexoes.db->Close();
        conexoes.db->Open(testdb::params(banco));
        PoeReservas();
        // the store's open orders exceed the branch's limit, which asks for a supervisor: the
        // limit is raised for the run (its check still sums the branch's open orders)
        limiteAntes = Valores(*conexoes.geral, u"SELECT COALESCE(CAST(limcom AS TEXT), 'NULL') FROM td_fil WHERE codfil = '001'"_s)
                          .value(0, u"NULL"_s);
        conexoes.geral->ExecuteDirect(u"UPDATE td_fil SET limcom = 9999999999 WHERE codfil = '001'"_s);
        InicializaSessao();
        DefineTipoBanco(1);
        TipoBancoLogin = 1;
        FilialTrabalho = UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     1"_s;
        UsuarioApelido = u"BENCH"_s;
        PermissoesSessao.fill(true, NumeroPermissoes);
        dmGra = std::make_unique<TdmAchaGra>(*conexoes.geral);
        achaGra = std::make_unique<TfrmAchaGra>();
        dmRef = std::make_unique<TdmAchaRef>(*conexoes.geral);
        dmBusca = std::make_unique<TdmBuscaProdRef>(*conexoes.geral);
        busca = std::make_unique<TFrmBuscaProdRef>();
        achaRef = std::make_unique<TfrmAchaRef>();
        achaPar = std::make_unique<TfrmAchaPar>();
        autoriza = std::make_unique<TfrmAutoriza>();
        referencias = Referencias(*conexoes.geral);
        // the item discount dialog closed with its OK; a database error's text kept; any other
        // dialog cancelled
        SetModalRunner([this](QDialog &d) {
            if (auto *descontos = qobject_cast<TFrmDescontos *>(&d)) {
                descontos->btOkClick();
                return int(QDialog::Accepted);
            }
            if (auto *erro = qobject_cast<TfrmMsgDBError *>(&d)) {
                erroBanco << erro->TextoExibido();
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
    }
    ~Ambiente()
    {
        SetModalRunner(nullptr);
        autoriza.reset();
        achaPar.reset();
        achaRef.reset();
        busca.reset();
        dmBusca.reset();
        dmRef.reset();
        achaGra.reset();
        dmGra.reset();
        conexoes.geral->ExecuteDirect(u"UPDATE td_fil SET limcom = %1 WHERE codfil = '001'"_s.arg(limiteAntes));
        conexoes.Devolve();
    }
    // No line waiting for the DAV's items: the save links nothing.
    void TiraReservas() const
    {
        testdb::superuserExec(banco, u"DELETE FROM \"LOJARA\".tt_ivexipe WHERE filped = '001' AND tipped = 'O' AND numped = '%1'"_s
                                         .arg(kDav));
    }
    // The reservations waiting again, as the first save found them.
    void PoeReservas() const
    {
        testdb::superuserExec(banco, QString::fromUtf8(kLoja).arg(QString::number(kItens), kDav));
    }
    QString Mensagens()
    {
        const QString t = (respostas.Texts() + erroBanco).join(u" | "_s);
        respostas.Clear();
        erroBanco.clear();
        return t;
    }
};

// The order screen on the store's shared connection, a new order entered on it.
struct Tela {
    Ambiente &a;
    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;

    explicit Tela(Ambiente &amb) : a(amb)
    {
        dm = std::make_unique<TdmPedCompra>(*a.conexoes.geral);
        frm = std::make_unique<TfrmPedCompra>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->resize(1100, 640);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QApplication::processEvents();
        frm->findChild<QCheckBox *>(u"ckEstatisticas"_s)->setChecked(false);
    }
    ~Tela()
    {
        frm.reset();
        dm.reset();
    }
    template <typename T = QWidget> T *W(const char *nome) const { return frm->findChild<T *>(QString::fromLatin1(nome)); }

    // "Novo", the supplier, the items with their quantity and discount, three instalments of
    // the net value: "" or what went wrong.
    QString EntraPedido()
    {
        QTest::mouseClick(W<QPushButton>("btNovo"), Qt::LeftButton);
        QApplication::processEvents();
        if (!frm->EmEdicao)
            return u"o pedido novo não abriu: "_s + a.Mensagens();
        auto *filial = W<DBComboBox>("DBComboFILFOR");
        const int indice = filial->findData(u"001"_s);
        filial->setCurrentIndex(indice);
        Q_EMIT filial->activated(indice);
        QApplication::setActiveWindow(frm.get());
        auto *codigo = W<QLineEdit>("DBCODFOR");
        codigo->setFocus();
        codigo->selectAll();
        QTest::keyClicks(codigo, kFornecedor);
        QTest::keyClick(codigo, Qt::Key_Return);
        QApplication::processEvents();
        if (dm->Pedido->FieldByName(u"CODFOR"_s).AsString().trimmed() != kFornecedor)
            return u"o fornecedor não entrou: "_s + a.Mensagens();
        W<QTabWidget>("pcPedido")->setCurrentIndex(1);
        QApplication::processEvents();
        idasPorItem.clear();
        for (const QString &referencia : a.referencias) {
            const quint64 idasAntes = a.conexoes.geral->RoundTrips() + a.conexoes.db->RoundTrips();
            frm->btIncluiItemClick();
            const int antes = dm->Item->RecordCount();
            frm->DefineCampoItem(u"CODBUS"_s, referencia);
            if (dm->Item->Editing())
                dm->Item->Post();
            if (dm->Item->RecordCount() < antes || dm->Item->FieldByName(u"CODBUS"_s).AsString() != referencia)
                return u"o item %1 não entrou: "_s.arg(referencia) + a.Mensagens();
            frm->DefineCampoItem(u"QTDPED"_s, u"3"_s);
            frm->AbrirDescontos();
            idasPorItem.push_back(a.conexoes.geral->RoundTrips() + a.conexoes.db->RoundTrips() - idasAntes);
        }
        W<QTabWidget>("pcPedido")->setCurrentIndex(0);
        QApplication::processEvents();
        const qint64 liquido = qRound64(dm->Pedido->FieldByName(u"VLRLIQ"_s).AsFloat() * 100);
        const qint64 parte = liquido / 3;
        const qint64 partes[] = {parte, parte, liquido - 2 * parte};
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(W<QToolButton>("btIncluiCondicao"), Qt::LeftButton);
            QApplication::processEvents();
            // each cell's text as the buyer types it, handed over as the grid hands it: the value
            // its field's reader reads
            const auto digitado = [this](const QString &campo, const QString &texto) {
                frm->CondicaoCampoEscrito(campo, dm->Condicoes->FieldByName(campo).TextValue(texto));
            };
            digitado(u"DIASAPARTPED"_s, QString::number(30 * (i + 1)));
            digitado(u"VLRPAR"_s, QString::number(partes[i] / 100.0, 'f', 2).replace(u'.', FormatSettings().DecimalSeparator));
        }
        const QString m = a.Mensagens();
        return dm->Item->RecordCount() == kItens && dm->Condicoes->RecordCount() == 3
                   ? QString()
                   : u"%1 itens, %2 parcelas: %3"_s.arg(dm->Item->RecordCount()).arg(dm->Condicoes->RecordCount()).arg(m);
    }

    // the requests to the server of each item's entry (code, quantity, discounts), in order
    std::vector<quint64> idasPorItem;
};

// What one save wrote, counted in the database.
QString Gravado(Connection &c, const QString &numped)
{
    const QString chave = u"codfil = '001' AND numped = '%1'"_s.arg(numped);
    return Valores(c, u"SELECT (SELECT count(*) FROM tt_ipe WHERE %1) || ' itens, ' ||"
                      " (SELECT count(*) FROM tt_dxi WHERE codfil = '001' AND seqipe IN (SELECT sequen FROM tt_ipe WHERE %1))"
                      " || ' descontos de item, ' || (SELECT count(*) FROM tt_pedxddes WHERE %1) || ' do pedido, ' ||"
                      " (SELECT count(*) FROM tt_cpe WHERE %1) || ' parcelas, ' ||"
                      " (SELECT count(*) FROM tt_ivexipe WHERE numipe = '%2' AND flgest = 'E') || ' reservas ligadas, ' ||"
                      " (SELECT count(*) FROM tt_ivexipe WHERE numped = '%3' AND flgest = 'A') || ' à espera'"_s
                          .arg(chave, numped, kDav))
        .value(0);
}

// The saved order's rows as one multi-row insert per table under the number copia (the items'
// identifiers changed with it), in one text.
QString CopiaDoPedido(Connection &c, const QString &numped, const QString &copia)
{
    const QString chave = u"codfil = '001' AND numped = '%1'"_s.arg(numped);
    const QString novoNumero = u"jsonb_build_object('numped', '%1')"_s.arg(copia);
    const QString novoItem = u"jsonb_build_object('numped', '%1', 'sequen', lpad('9' || btrim(t.sequen), 10))"_s.arg(copia);
    return InsercaoMultipla(c, u"tt_ped"_s, chave, novoNumero) + InsercaoMultipla(c, u"tt_ipe"_s, chave, novoItem)
           + InsercaoMultipla(c, u"tt_dxi"_s,
                              u"codfil = '001' AND seqipe IN (SELECT sequen FROM tt_ipe WHERE %1)"_s.arg(chave),
                              u"jsonb_build_object('seqipe', lpad('9' || btrim(t.seqipe), 10))"_s)
           + InsercaoMultipla(c, u"tt_pedxddes"_s, chave, novoNumero) + InsercaoMultipla(c, u"tt_cpe"_s, chave, novoNumero);
}

void ApagaCopia(Connection &c, const QString &copia)
{
    const QString chave = u"codfil = '001' AND numped = '%1'"_s.arg(copia);
    c.ExecuteDirect(u"DELETE FROM tt_dxi WHERE codfil = '001' AND seqipe IN (SELECT sequen FROM tt_ipe WHERE %1);"
                    " DELETE FROM tt_cpe WHERE %1; DELETE FROM tt_pedxddes WHERE %1; DELETE FROM tt_ipe WHERE %1;"
                    " DELETE FROM tt_ped WHERE %1"_s.arg(chave));
}

void PedidoCompraSalva(benchmark::State &state)
{
    Ambiente a;
    Connection &c = *a.conexoes.geral;
    const QString cargaAntes = Carga();
    std::vector<qint64> tSalva, tInsercao, tEntrada;
    std::vector<qint64> idas;
    double primeira = 0;
    quint64 idasPrimeira = 0;
    QString gravado, copiado, plano;
    int rodada = 0;
    std::unique_ptr<Tela> tela;
    std::string falha;   // kept while the benchmark holds its text
    QElapsedTimer relogio;
    for (auto _ : state) {
        state.PauseTiming();
        if (!tela)
            tela = std::make_unique<Tela>(a);
        a.PoeReservas();
        relogio.start();
        const QString erro = tela->EntraPedido();
        tEntrada.push_back(relogio.nsecsElapsed());
        if (!erro.isEmpty()) {
            falha = erro.toStdString();
            state.SkipWithError(falha.c_str());
            break;
        }
        const QString numped = tela->dm->Pedido->FieldByName(u"NUMPED"_s).AsString();
        if (rodada == 0 && tela->idasPorItem.size() >= size_t(kItens))
            std::fprintf(stderr, "entrada de %d itens: idas ao servidor do 2º item %llu, do %dº %llu, do %dº %llu\n", kItens,
                         static_cast<unsigned long long>(tela->idasPorItem[1]), kItens / 2,
                         static_cast<unsigned long long>(tela->idasPorItem[kItens / 2 - 1]), kItens,
                         static_cast<unsigned long long>(tela->idasPorItem[kItens - 1]));
        state.ResumeTiming();

        const quint64 idasAntes = c.RoundTrips();
        relogio.start();
        const bool salvou = tela->frm->SalvaPedido();
        const qint64 t = relogio.nsecsElapsed();
        const quint64 n = c.RoundTrips() - idasAntes;

        state.PauseTiming();
        if (!salvou || tela->frm->EmEdicao) {
            falha = QString(u"a gravação não terminou: "_s + a.Mensagens()).toStdString();
            state.SkipWithError(falha.c_str());
            break;
        }
        if (rodada++ == 0) {
            primeira = t / 1e6;
            idasPrimeira = n;
        } else {
            tSalva.push_back(t);
            idas.push_back(qint64(n));
        }
        gravado = Gravado(c, numped);
        // the same rows by one multi-row insert per table, in one round trip
        const QString copia = u"C%1"_s.arg(numped.trimmed()).rightJustified(8, u' ').right(8);
        const QString insercao = CopiaDoPedido(c, numped, copia);
        const quint64 idasInsercao = c.RoundTrips();
        relogio.start();
        c.ExecuteDirect(insercao);
        tInsercao.push_back(relogio.nsecsElapsed());
        copiado = Gravado(c, copia) + u" (%1 ida ao servidor, %2 KiB de texto)"_s.arg(c.RoundTrips() - idasInsercao)
                                          .arg(insercao.size() / 1024);
        ApagaCopia(c, copia);
        state.ResumeTiming();
    }
    if (tSalva.empty())
        return;
    // the same save with no reservation waiting, on the same screen: the reservations' share
    std::vector<qint64> tSemReservas, idasSemReservas;
    for (int i = 0; i < Tamanho(3, 1) && tela; ++i) {
        a.PoeReservas();
        a.TiraReservas();
        if (!tela->EntraPedido().isEmpty())
            break;
        const quint64 antes = c.RoundTrips();
        relogio.start();
        const bool salvou = tela->frm->SalvaPedido();
        tSemReservas.push_back(relogio.nsecsElapsed());
        idasSemReservas.push_back(qint64(c.RoundTrips() - antes));
        if (!salvou || tela->frm->EmEdicao)
            break;
    }
    // (Mediana takes nanoseconds and gives milliseconds: the counts come back as they were)
    const double idasMediana = Mediana(idas) * 1e6;
    state.counters["salva_ms"] = Mediana(tSalva);
    state.counters["primeira_ms"] = primeira;
    state.counters["idas"] = idasMediana;
    state.counters["insercao_ms"] = Mediana(tInsercao);
    state.counters["razao"] = Mediana(tInsercao) > 0 ? Mediana(tSalva) / Mediana(tInsercao) : 0;
    std::fprintf(stderr,
                 "\ngravação de um pedido novo de %d itens (fornecedor %s), mediana de %zu rodadas (carga antes %s, "
                 "depois %s)\n"
                 "  SalvaPedido: %.1f ms, %.0f idas ao servidor (%.3f ms por ida); primeira numa tela nova %.1f ms, %llu "
                 "idas\n"
                 "  gravado: %s\n"
                 "  INSERT de várias linhas por tabela, numa ida: %.1f ms (%s); razão %.1f\n"
                 "  sem reservas à espera: %.1f ms, %.0f idas\n"
                 "  (entrada do pedido na tela, fora da medida: %.1f s)\n",
                 kItens, qPrintable(kFornecedor), tSalva.size(), qPrintable(cargaAntes), qPrintable(Carga()),
                 Mediana(tSalva), idasMediana, idasMediana > 0 ? Mediana(tSalva) / idasMediana : 0.0, primeira,
                 static_cast<unsigned long long>(idasPrimeira), qPrintable(gravado), Mediana(tInsercao),
                 qPrintable(copiado), state.counters["razao"].value, Mediana(tSemReservas),
                 Mediana(idasSemReservas) * 1e6, Mediana(tEntrada) / 1000.0);
    // the plans of what each item's reservations run
    a.PoeReservas();
    ImprimePlano(&c, "reservas de um item (VinculaEncomendasItensPedido)",
                 u"SELECT ENC.CODFIL, ENC.SEQUEN, ENC.QTDENC FROM TT_IVEXIPE ENC LEFT JOIN TT_IOR IOR"
                 " ON IOR.CODFIL = ENC.FILPED AND IOR.TIPPED = ENC.TIPPED AND IOR.NUMPED = ENC.NUMPED"
                 " AND IOR.NUMITE = ENC.NUMITE WHERE ENC.CODFIL = '001' AND ENC.FILMAT = '001'"
                 " AND ENC.CODMAT = '    1' AND ENC.CODCOR = 1 AND ENC.CODTAM = 11 AND ENC.FLGEST = 'A'"_s);
    ImprimePlanoRotina(a.banco, "PROCESSA_ENCOMENDA de um item do DAV",
                       u"SELECT processa_encomenda('001', '001', 'O', '%1', 1)"_s.arg(kDav), 0);
}
BENCHMARK(PedidoCompraSalva)->Iterations(kRodadas)->Unit(benchmark::kMillisecond)->UseRealTime();

// PROCESSA_ENCOMENDA's sum of a DAV item's lines when the table of customer-order lines holds a
// store's history (the generated store has none): a million final lines added inside a
// transaction that is rolled back, the sum's plan and time with the indexes of the store, and,
// where the store has no index on the DAV item's key, with one created in that transaction.
void PedidoCompraSalva_SomaReservas(benchmark::State &state)
{
    const QString banco = BancoLojaEstoque();
    ConexoesSessaoEmprestadas conexoes;
    Connection &c = *conexoes.geral;
    c.Close();
    c.Open(testdb::params(banco));
    for (auto _ : state) {
    }
    testdb::superuserExec(banco, QString::fromUtf8(kLoja).arg(QString::number(kItens), kDav));
    const QString soma = u"EXPLAIN (ANALYZE, COSTS OFF, SUMMARY ON) SELECT COALESCE(sum(enc.qtdenc), 0) FROM tt_ivexipe enc"
                         " WHERE enc.filped = CAST('001' AS BPCHAR) AND enc.tipped = CAST('O' AS BPCHAR)"
                         " AND enc.numped = CAST('%1' AS BPCHAR) AND enc.numite = 1 AND enc.flgest <> 'C'"_s.arg(kDav);
    const auto mostra = [&c, &soma](const char *titulo) {
        std::fprintf(stderr, "  %s:\n", titulo);
        for (const QString &linha : Valores(c, soma))
            if (linha.contains(u"Scan"_s) || linha.contains(u"Execution Time"_s) || linha.contains(u"Planning Time"_s))
                std::fprintf(stderr, "    %s\n", qPrintable(linha.trimmed()));
    };
    const bool temIndice =
        Valores(c, u"SELECT count(*) FROM pg_indexes WHERE tablename = 'tt_ivexipe'"
                   " AND indexdef LIKE '%(filped, tipped, numped, numite)%'"_s)
            .value(0)
            != u"0"_s;
    c.StartTransaction();
    mostra("soma das linhas de um item do DAV, tabela como gerada");
    c.ExecuteDirect(u"INSERT INTO tt_ivexipe (codfil, filped, tipped, numped, numite, filmat, codmat, codcor, codtam,"
                    " qtdenc, flgest) SELECT '001', '001', 'O', lpad((g / 5)::text, 8), 1 + g % 5, '001', '    1', 1, 11, 1,"
                    " 'R' FROM generate_series(1, %1) g; ANALYZE tt_ivexipe"_s.arg(Tamanho(1000000, 1000)));
    mostra(temIndice ? "com um milhão de linhas finais (índice pela chave do item do DAV presente)"
                     : "com um milhão de linhas finais (sem índice pela chave do item do DAV)");
    if (!temIndice) {
        c.ExecuteDirect(u"CREATE INDEX ix_bench_ivexipe_dav ON tt_ivexipe (filped, tipped, numped, numite);"
                        " ANALYZE tt_ivexipe"_s);
        mostra("com um índice pela chave do item do DAV");
    }
    c.Rollback();
    // the rolled back rows' space given back
    testdb::superuserExec(banco, u"VACUUM ANALYZE \"LOJARA\".tt_ivexipe"_s);
}
BENCHMARK(PedidoCompraSalva_SomaReservas)->Iterations(Vezes(1))->Unit(benchmark::kMillisecond);

} // namespace pedido_compra_salva_bench
