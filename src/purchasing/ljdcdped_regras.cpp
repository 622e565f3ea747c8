// Single reads of the order screen's rules: the configuration, the limits of the user and of
// the branch, whether an item is bought in a branch, the roots of two branches' documents,
// the electronic-order mark of a supplier's order, a price table's name and the supplier's
// freight policies.
#include "purchasing/ljdcdped.h"

#include "foundation/ljufnger_geral.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljdcdped_sql.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace sql = pedcompra_sql;

namespace {

// A statement of fixed text on the connection, its parameters set by the caller.
class Leitura {
public:
    // The text is set at construction, before a caller can reach Param, which looks its parameters
    // up by name.
    Leitura(Connection &conexao, const QString &texto) : q_(&conexao)
    {
        q_.SQL().SetText(texto);
    }
    // Returns the object itself so that calls chain up to Abre; the overload taken follows the
    // type of the value.
    Leitura &Param(const QString &nome, const QString &valor)
    {
        q_.ParamByName(nome).SetAsString(valor);
        return *this;
    }
    Leitura &Param(const QString &nome, int valor)
    {
        q_.ParamByName(nome).SetAsInteger(valor);
        return *this;
    }
    // The query returned belongs to this object, so callers keep the Leitura in a named local for
    // as long as they read the rows.
    Query &Abre()
    {
        q_.Open();
        return q_;
    }

private:
    Query q_;
};

QString texto(const Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }
double numero(const Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsFloat(); }

} // namespace

// Reads the first row of the configuration; with no row the caller gets a default
// ConfiguracaoPedido.
ConfiguracaoPedido TdmPedCompra::LeConfiguracao()
{
    Leitura leitura(Conexao(), sql::Configuracao);
    Query &q = leitura.Abre();
    ConfiguracaoPedido c;
    if (q.IsEmpty())
        return c;
    // The three flags are true only for exactly "T"; any other text counts as false.
    c.icmsObrigatorio = texto(q, "OBRIG_ICMS_PED") == u"T"_s;
    c.atuped = texto(q, "ATUPED");
    c.exigeDataEntrega = texto(q, "PRAZO_ENT_PEDIDO") == u"T"_s;
    c.exigeParcelamento = texto(q, "PARC_PEDIDO") == u"T"_s;
    c.valorAquisicao = texto(q, "VALOR_AQUISICAO");
    c.filialCompra = texto(q, "FILCMP");
    c.filpre = texto(q, "FILPRE");
    c.codpre = texto(q, "CODPRE");
    c.filBasf = texto(q, "FIL_BASF");
    c.codBasf = texto(q, "COD_BASF");
    return c;
}

// An unknown user gets a default LimitesUsuario, with nothing here to tell it from a stored one.
LimitesUsuario TdmPedCompra::LeLimitesUsuario(const QString &filusu, const QString &codusu)
{
    Leitura leitura(Conexao(), sql::LimitesUsuario);
    Query &q = leitura.Param(u"FILUSU"_s, filusu).Param(u"CODUSU"_s, codusu).Abre();
    LimitesUsuario l;
    if (q.IsEmpty())
        return l;
    l.prazoMinimo = q.FieldByName(u"PRZPAG_MIN"_s).AsInteger();
    l.prazoMaximo = q.FieldByName(u"PRZPAG_MAX"_s).AsInteger();
    l.limiteCompra = numero(q, "LIMCOM");
    return l;
}

// The statement returns a row only for a branch whose limit is above zero, so no row means no
// limit and temLimite tells the two apart. With orders of 8000 and payables of 1500 open, aberto
// is 9500, without the order named by pedfil and numped.
LimiteFilial TdmPedCompra::LeLimiteFilial(const QString &codfil, const QString &pedfil, const QString &numped)
{
    Leitura leitura(Conexao(), sql::LimiteFilial);
    Query &q = leitura.Param(u"CODFIL"_s, codfil)
                       .Param(u"PEDFIL"_s, pedfil)
                       .Param(u"NUMPED"_s, numped)
                       .Abre();
    LimiteFilial l;
    if (q.IsEmpty())
        return l;
    l.temLimite = true;
    l.limite = numero(q, "LIMCOM");
    l.aberto = numero(q, "LITIME_ULTRAPASSADO");
    return l;
}

// Sums without GROUP BY give exactly one row, with COALESCE turning no commitments into zeros, so
// no empty check is needed. Instalments of 1000 at 30 days and 3000 at 60 give diasXValor 210000
// and valor 4000, a weighted term of 52.5 days.
CompromissosUsuario TdmPedCompra::LeCompromissosUsuario(const QString &filusu, const QString &codusu,
                                                        const QString &pedfil, const QString &numped)
{
    Leitura leitura(Conexao(), sql::CompromissosUsuario);
    Query &q = leitura.Param(u"FILUSU"_s, filusu)
                       .Param(u"CODUSU"_s, codusu)
                       .Param(u"PEDFIL"_s, pedfil)
                       .Param(u"NUMPED"_s, numped)
                       .Abre();
    CompromissosUsuario c;
    c.diasXValor = numero(q, "DIAS_X_VALOR");
    c.valor = numero(q, "VALOR");
    c.valorAberto = numero(q, "VALOR_ABERTO");
    return c;
}

// Answers from detalhesLidos_ when that covers the question and otherwise runs FazCompra, which
// applies the same rule to one item.
bool TdmPedCompra::ItemCompravel(const QString &filmat, const QString &codmat, int codcor, int codtam,
                                 const QString &codfil, int codmul)
{
    // among the items read at once
    const QString item = chaveLida(filmat, codmat, codcor, codtam);
    // The item must be in chaves, with the same branch and sub-stock, before its absence from
    // naoCompraveis means it is bought; an item that was not read at once would otherwise pass as
    // bought.
    if (detalhesLidos_.lidos && detalhesLidos_.codfil == codfil && detalhesLidos_.codmul == codmul
        && detalhesLidos_.chaves.contains(item))
        return !detalhesLidos_.naoCompraveis.contains(item);
    Leitura leitura(Conexao(), sql::FazCompra);
    // The key column keeps its code right-aligned and leading blanks count in the comparison, so
    // "12" is sent with three blanks before it.
    Query &q = leitura.Param(u"FILMAT"_s, filmat)
                       .Param(u"CODMAT"_s, PreencheEsquerda(codmat, u' ', 5))
                       .Param(u"CODCOR"_s, codcor)
                       .Param(u"CODTAM"_s, codtam)
                       .Param(u"CODFIL"_s, codfil)
                       .Param(u"CODMUL"_s, codmul)
                       .Abre();
    // Only an explicit "F" blocks the purchase. An item without a stock row passes, as does the
    // configuration's auxiliary item, which the statement leaves out.
    return q.IsEmpty() || texto(q, "FAZCMP") != u"F"_s;
}

// The pair follows the order of the arguments. The statement selects two scalar subqueries without
// a FROM, so there is one row even when neither branch is found.
QPair<QString, QString> TdmPedCompra::RaizesDocumento(const QString &filialA, const QString &filialB)
{
    Leitura leitura(Conexao(), sql::RaizesDocumento);
    Query &q = leitura.Param(u"FILIALA"_s, filialA).Param(u"FILIALB"_s, filialB).Abre();
    return {texto(q, "RAIZA"), texto(q, "RAIZB")};
}

// The code is sent as given, so it must arrive with its leading blanks. The list has no
// duplicates, is sorted by the statement and is empty for an unknown code.
QStringList TdmPedCompra::FiliaisFornecedor(const QString &codfor)
{
    Leitura leitura(Conexao(), sql::FiliaisFornecedor);
    QStringList filiais;
    for (Query &q = leitura.Param(u"CODFOR"_s, codfor).Abre(); !q.Eof(); q.Next())
        filiais << texto(q, "FILPAR");
    return filiais;
}

// Branch and code are joined into one key with only the code trimmed: "001" and "   123" give
// "001123", and the order "4567" is sought as "000000004567". COUNT returns a row even when
// nothing matches.
bool TdmPedCompra::PedidoEletronico(const QString &filfor, const QString &codfor, const QString &pedext)
{
    Leitura leitura(Conexao(), sql::PedidoEletronico);
    Query &q = leitura.Param(u"CODFOR"_s, filfor + codfor.trimmed())
                       .Param(u"NUMPED"_s, PreencheEsquerda(pedext, u'0', 12))
                       .Abre();
    return q.FieldByName(u"EXISTE"_s).AsInteger() > 0;
}

// Gives an empty name for a blank branch, a code that is not a whole number, or a table that is
// missing or inactive.
QString TdmPedCompra::DescricaoTabelaPreco(const QString &codfil, const QString &codpre)
{
    bool numerico = false;
    const int codigo = codpre.trimmed().toInt(&numerico);
    // Leaves before the query is made, since CODPRE is bound as an integer and text such as "A1"
    // has no value to send.
    if (codfil.trimmed().isEmpty() || !numerico)
        return {};
    Leitura leitura(Conexao(), sql::DescricaoTabelaPreco);
    Query &q = leitura.Param(u"CODFIL"_s, codfil).Param(u"CODPRE"_s, codigo).Abre();
    return q.IsEmpty() ? QString() : texto(q, "DESPRE");
}

// The standard policy comes first and the special-order one second; an unknown supplier gives zero
// for both.
std::pair<int, int> TdmPedCompra::LePoliticasFrete(const QString &filcli, const QString &codcli)
{
    Leitura leitura(Conexao(), sql::PoliticasFreteFornecedor);
    Query &q = leitura.Param(u"FILCLI"_s, filcli).Param(u"CODCLI"_s, codcli).Abre();
    if (q.IsEmpty())
        return {0, 0};
    return {q.FieldByName(u"CODFRE"_s).AsInteger(), q.FieldByName(u"CODFRE_ENC"_s).AsInteger()};
}
