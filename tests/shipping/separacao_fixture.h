// The documents the picking tests work on, over the demo store (products, customers, DAVs):
// DAVs 9000000x of branch 001, notes 900x and restock order 9100. Each test changes only the
// documents it names.
#pragma once
#include "support/arquivos.h"
#include "support/testdb.h"

#include "platform/data/query.h"
#include "shipping/ljfsepme.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace separacao {

// The demo store the fixture stands on.
inline void CarregaDemo(DatabaseSuite &suite)
{
    for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql",
                                "db/demo/120_parceiros.sql", "db/demo/140_davs_notas_lotes.sql"})
        suite.Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
}

// - a service (product type 1) sold with the goods;
// - DAV 90000001 open: a shirt (2 x 39.90), jeans with 1 of 3 delivered (62.00), the service and
//   an item of no grade item; DAVs 90000002 invoiced and 90000003 cancelled, with a shirt;
//   90000004 open, picked and packed into volume 77 on load 001/0000000055; 90000005 open and
//   picked ('E');
// - note 9001 (ECF 001, series "1 "): 2 shirts and 2 boxes of 12 socks sold as 24 units;
//   note 9002 picked and packed; note 9003 picked whole; note "1 2" (a number with a blank);
// - restock order 9100 (supplier "     0"): 5 shirts at 18.505, 2 caps at 15.
inline const QString kSqlDocumentos = QStringLiteral(R"(
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad)
VALUES ('001', '   98', 'MONTAGEM', 'SERVIÇO DE MONTAGEM', 'SRV980', 2, '1', 'UN');
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '   98', 100, 100, 'SRV980-UN');

INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, ped_em)
SELECT '001', 'O', n, e, '001', '   201', localtimestamp(0)
  FROM (VALUES ('90000001', 'A'), ('90000002', 'E'), ('90000003', 'C'), ('90000004', 'A'), ('90000005', 'A')) v(n, e);
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, qtdent, vlrite, flgest) VALUES
  ('001', 'O', '90000001', 1, '001', '    1', 1, 11, 2, NULL, 39.90, 'A'),
  ('001', 'O', '90000001', 2, '001', '    2', 3, 12, 3, 1, 62.00, 'e'),
  ('001', 'O', '90000001', 3, '001', '   98', 100, 100, 1, NULL, 80.00, 'A'),
  ('001', 'O', '90000001', 4, NULL, NULL, NULL, NULL, 1, NULL, 5.00, 'A'),
  ('001', 'O', '90000002', 1, '001', '    1', 1, 11, 1, NULL, 39.90, 'A'),
  ('001', 'O', '90000003', 1, '001', '    1', 1, 11, 1, NULL, 39.90, 'A'),
  ('001', 'O', '90000004', 1, '001', '    1', 1, 11, 1, NULL, 39.90, 'A'),
  ('001', 'O', '90000005', 1, '001', '    1', 1, 11, 1, NULL, 39.90, 'A');
INSERT INTO tt_vol (filvol, sequen) VALUES ('001', '        77');
INSERT INTO tt_rom (codfil, sequen) VALUES ('001', '0000000055');
INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, contem, flgest, seqvol, filrom, seqrom, filusu, codusu)
VALUES ('001', '001', 'O', '90000004', 1, 1, 'E', '        77', '001', '0000000055', '001', '     1'),
       ('001', '001', 'O', '90000005', 1, 1, 'E', NULL, NULL, NULL, '001', '     1');

INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli) VALUES
  ('001', '      9001', '001', '1 ', '  9001', localtimestamp(0), 'A', '001', '   201'),
  ('001', '      9002', '001', '1 ', '  9002', localtimestamp(0), 'A', '001', '   201'),
  ('001', '      9003', '001', '1 ', '  9003', localtimestamp(0), 'A', '001', '   201'),
  ('001', '      9004', '001', '1 ', '   1 2', localtimestamp(0), 'A', '001', '   201');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, embori, embqtd, qtdmov, vlrmov) VALUES
  ('001', '      9001', 1, '001', '    1', 1, 11, NULL, NULL, 2, 39.90),
  ('001', '      9001', 2, '001', '    5', 100, 31, 32, 2, 24, 4.15),
  ('001', '      9002', 1, '001', '    1', 1, 11, NULL, NULL, 1, 39.90),
  ('001', '      9003', 1, '001', '    1', 1, 12, NULL, NULL, 2, 39.90),
  ('001', '      9004', 1, '001', '    1', 1, 11, NULL, NULL, 1, 39.90);
INSERT INTO tt_ivo (filvol, filive, seqive, numive, contem, flgest, seqvol, filusu, codusu) VALUES
  ('001', '001', '      9002', 1, 1, 'E', '        77', '001', '     1'),
  ('001', '001', '      9003', 1, 2, 'E', NULL, '001', '     1');

INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, datped) VALUES
  ('001', '    9100', 'A', '001', '     0', localtimestamp(0));
INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlruni) VALUES
  ('001', '    9100', 1, '001', '    1', 2, 13, 5, 18.505),
  ('001', '    9100', 2, '001', '    3', 100, 100, 2, 15.00);
)");

inline void CarregaDocumentos(DatabaseSuite &suite)
{
    CarregaDemo(suite);
    suite.Exec(kSqlDocumentos);
}

// One value read on the connection.
inline QVariant Valor(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

// The first column of every row of a statement about one DAV (its number bound as :n).
inline QStringList TextosDoPedido(Connection &c, const QString &sql, const QString &numped)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.ParamByName(QStringLiteral("n")).SetValue(numped);
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.Fields(0).AsString();
    return linhas;
}

// The delivery items of a DAV as "numite:filvol:flgest:contem:filusu:codusu" lines, by item.
inline QStringList ItensPedido(Connection &c, const QString &numped)
{
    return TextosDoPedido(
        c,
        QStringLiteral("SELECT numite || ':' || filvol || ':' || flgest || ':' || COALESCE((contem::float8)::text, '') "
                       "|| ':' || filusu || ':' || trim(codusu) AS linha FROM tt_ivo "
                       "WHERE filped = '001' AND tipped = 'O' AND numped = :n ORDER BY numite, sequen"),
        numped);
}

// The picking screen of a test in a mode (0 picking, 1 checking), shown offscreen; the one it
// replaces is freed.
inline void AbreTelaSeparacao(TfrmSeparacaoMer *&tela, int modo)
{
    delete tela;
    tela = new TfrmSeparacaoMer;
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->DefineModo(modo);
    tela->resize(1200, 640);
    tela->show();
}

// A widget of the screen by its name; a missing one fails the test.
template <typename T = QWidget>
T *WidgetSeparacao(const QWidget *tela, const char *nome)
{
    T *w = tela->findChild<T *>(QString::fromLatin1(nome));
    EXPECT_TRUE(w) << nome;
    return w;
}

// A digest of a table's rows, to tell that nothing in it changed.
inline QString Soma(Connection &c, const QString &tabela)
{
    return Valor(c, QStringLiteral("SELECT md5(COALESCE(string_agg(t::text, ',' ORDER BY t::text), '')) FROM %1 t")
                        .arg(tabela))
        .toString();
}

} // namespace separacao
