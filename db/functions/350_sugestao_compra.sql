-- Purchasing rules of the purchase suggestion: the evaluated period and safety stock of a
-- grade item (PONTODEPEDIDO), its daily sales figures and order point (CalculaPontodePedido),
-- the quantity to buy (SUGESTAOCOMPRA), transfers and number of sales in a period, the stock
-- turnover with the configuration's rule, and the small text helpers the statement uses.
--
-- Quantities are in sales units. A branch NULL means the whole company: every active branch.
-- Sales are those of the daily summaries (tr_mov: qtdven + venfis, what left through sale
-- documents less what came back), the same quantity TOTALVENDA counts.
-- Key parameters arrive as text and numeric (the callers' types) and are compared in the
-- columns' own types so that the keys' indexes serve.

-- ---------------------------------------------------------------- text helpers

-- NOMEMES(month, size): the Portuguese name of month 1 to 12 ("Janeiro" .. "Dezembro"), its
-- first size characters when size is above 0 ("Jan" with 3); NULL for any other month. One
-- expression that reads the month once, so that the planner writes it into the statement.
CREATE OR REPLACE FUNCTION nomemes(p_mes numeric, p_tamanho numeric DEFAULT 0)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT substr((ARRAY['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho', 'Julho',
                       'Agosto', 'Setembro', 'Outubro', 'Novembro', 'Dezembro'])
                [CASE p_mes WHEN 1 THEN 1 WHEN 2 THEN 2 WHEN 3 THEN 3 WHEN 4 THEN 4 WHEN 5 THEN 5
                            WHEN 6 THEN 6 WHEN 7 THEN 7 WHEN 8 THEN 8 WHEN 9 THEN 9 WHEN 10 THEN 10
                            WHEN 11 THEN 11 WHEN 12 THEN 12 END],
                1, CASE WHEN COALESCE(p_tamanho, 0) > 0 THEN p_tamanho::integer ELSE 20 END)::varchar
$$;

-- ADD_MONTHS and LAST_DAY of a timestamp without time zone (the dates the suggestion works the
-- months out from), as orafce gives them for a timestamp with time zone: Oracle's month
-- arithmetic on the day (a last day of a month stays the last day), the time of day kept, to
-- the second. Written in the types the statement holds, so that the planner puts them in line
-- rather than calling a routine per row.
CREATE OR REPLACE FUNCTION add_months(p_data timestamp, p_meses integer)
RETURNS oracle.date
LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT (oracle.add_months(p_data::pg_catalog.date, p_meses) + p_data::time)::oracle.date
$$;

CREATE OR REPLACE FUNCTION last_day(p_data timestamp)
RETURNS oracle.date
LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT (oracle.last_day(p_data::pg_catalog.date) + p_data::time)::oracle.date
$$;

-- Split_Part_Number(text, separator, n): the n-th part of the text as a number ("," read as
-- the decimal separator too); NULL when the part is missing or blank.
CREATE OR REPLACE FUNCTION split_part_number(p_texto text, p_separador text, p_parte numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT CAST(NULLIF(trim(replace(split_part(p_texto, p_separador, p_parte::integer), ',', '.')), '')
              AS numeric)
$$;

-- ---------------------------------------------------------------- sales of a period

-- The days of a period (first to last day, whole days) on which a promotion of the grade item
-- was in force in the branch (a promotion of any branch, or of every branch, when the branch
-- is NULL): a promotional price (tt_cpm) of one of the item's price rows from its start
-- (none: from always) to its end.
CREATE OR REPLACE FUNCTION dias_promocao(p_inicio timestamp, p_fim timestamp, p_filmat text,
                                         p_codmat text, p_codcor numeric, p_codtam numeric,
                                         p_codfil text)
RETURNS TABLE (dia timestamp)
LANGUAGE sql STABLE AS $$
  SELECT DISTINCT d.dia
    FROM tt_pre pre
    JOIN tt_cpm cpm ON cpm.filpre = pre.filpre AND cpm.seqpre = pre.sequen
    CROSS JOIN LATERAL generate_series(
           greatest(date_trunc('day', COALESCE(cpm.datini, cpm.datval)), date_trunc('day', p_inicio)),
           least(date_trunc('day', cpm.datval), date_trunc('day', p_fim)),
           interval '1 day') AS d(dia)
   WHERE pre.filmat = p_filmat::bpchar AND pre.codmat = p_codmat::bpchar
     AND pre.codcor = p_codcor::integer AND pre.codtam = p_codtam::integer
     AND (p_codfil IS NULL OR cpm.filpro IS NULL OR cpm.filpro = p_codfil::bpchar)
$$;

-- The daily sales figures of a grade item in a period, in one branch or (NULL) every branch.
-- The period starts no earlier than the item's first movement there (none: no day counts);
-- days counted: every day of the period, with p_tipdia 'U' (TT_CFG.TIPDIA_VDU_PP, working
-- days) without Sundays, and with p_todos 'F' without the days on which the item was on
-- promotion, whose sales do not count either. Returns the days counted (qtddia), the total
-- sold on them, the least and greatest day, their mean and standard deviation (population,
-- days without sales counting as 0). All 0 when no day counts.
-- The days are counted, not listed: one read of the item's summaries of the period gives the
-- days that sold, and the days without sales add only zeros to the sums (the deviation is the
-- population one the aggregate gives, sqrt((n x sum of squares - sum^2) / n^2), rounded as it
-- rounds).
CREATE OR REPLACE FUNCTION vendas_diarias(p_inicio timestamp, p_fim timestamp, p_filmat text,
                                          p_codmat text, p_codcor numeric, p_codtam numeric,
                                          p_codfil text, p_tipdia text DEFAULT 'C',
                                          p_todos text DEFAULT 'T',
                                          OUT qtddia integer, OUT total numeric,
                                          OUT minimo numeric, OUT maximo numeric,
                                          OUT media numeric, OUT desvio numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_uteis boolean := upper(COALESCE(p_tipdia, 'C')) = 'U';
  v_sem_promocao boolean := upper(COALESCE(p_todos, 'T')) = 'F';
  v_inicio timestamp := date_trunc('day', p_inicio);
  v_fim timestamp := date_trunc('day', p_fim);
  v_momento text;
  v_chave text;
  v_memo text;
  v_promo timestamp[] := '{}';
  v_busca boolean := false;   -- the figures are the search's
  v_antes boolean;
  v_primeiro timestamp;
  v_resumo timestamp;   -- the first summary of the period
  v_ini timestamp;
  v_dias integer;
  v_domingo integer;
  v_vendidos integer;
  v_quadrados numeric;
  v_variancia numeric;
  v_linha text;
  v_campo integer;
BEGIN
  qtddia := 0; total := 0; minimo := 0; maximo := 0; media := 0; desvio := 0;
  IF v_inicio > v_fim THEN
    RETURN;
  END IF;
  -- the search's figures of the item in its period, when it had no promotion then or they count
  v_linha := sugestao_linha(p_filmat, p_codmat, p_codcor, p_codtam, p_codfil);
  IF v_linha IS NOT NULL AND split_part(v_linha, ';', 1) <> ''
     AND v_inicio = current_setting('lj_sug.ini', true)::timestamp
     AND v_fim = current_setting('lj_sug.fim', true)::timestamp
     AND (NOT v_sem_promocao OR split_part(v_linha, ';', 14) = 'false') THEN
    v_campo := CASE WHEN v_uteis THEN 8 ELSE 3 END;
    v_antes := split_part(v_linha, ';', 1)::boolean;
    v_primeiro := NULLIF(split_part(v_linha, ';', 2), '')::timestamp;
    v_vendidos := split_part(v_linha, ';', v_campo)::integer;
    total := split_part(v_linha, ';', v_campo + 1)::numeric;
    v_quadrados := split_part(v_linha, ';', v_campo + 2)::numeric;
    minimo := NULLIF(split_part(v_linha, ';', v_campo + 3), '')::numeric;
    maximo := NULLIF(split_part(v_linha, ';', v_campo + 4), '')::numeric;
    v_busca := true;
  ELSIF v_sem_promocao THEN
    v_promo := ARRAY(SELECT p.dia
                       FROM dias_promocao(p_inicio, p_fim, p_filmat, p_codmat, p_codcor, p_codtam,
                                          p_codfil) AS p(dia)
                      WHERE NOT (v_uteis AND extract(dow FROM p.dia) = 0));
  END IF;
  -- the same figures asked again by a later call of the statement (a row's figures, its order
  -- point without the promotion days, then its need): kept for the statement and snapshot
  -- (memo_momento) under the arguments and the days left out, so that a call leaving out
  -- promotion days where the item had none is answered by the figures of every day
  IF NOT v_busca THEN
    v_momento := memo_momento();
    v_chave := v_momento || format(' %s|%s|%L|%L|%s|%s|%L|%s|%s', extract(epoch FROM v_inicio),
                                   extract(epoch FROM v_fim), p_filmat, p_codmat, p_codcor,
                                   p_codtam, p_codfil, v_uteis, v_promo);
  END IF;
  IF current_setting('lj_memo.vendas_diarias_chave', true) = v_chave THEN
    v_memo := current_setting('lj_memo.vendas_diarias');
    qtddia := split_part(v_memo, ';', 1)::integer;
    total := split_part(v_memo, ';', 2)::numeric;
    minimo := split_part(v_memo, ';', 3)::numeric;
    maximo := split_part(v_memo, ';', 4)::numeric;
    media := split_part(v_memo, ';', 5)::numeric;
    desvio := split_part(v_memo, ';', 6)::numeric;
    RETURN;
  END IF;
  <<calculo>>
  BEGIN
    -- whether the item moved before the period, and its summaries of the period by day: the
    -- first of them, and the sales of the days counted (the branch's summaries, or every
    -- branch's, each read through the key's index); the search's, when it kept them
    IF v_busca THEN
      NULL;
    ELSIF p_codfil IS NULL THEN
      SELECT EXISTS (SELECT 1
                       FROM tr_mov pri
                      WHERE pri.filmat = p_filmat::bpchar AND pri.codmat = p_codmat::bpchar
                        AND pri.codcor = p_codcor::integer AND pri.codtam = p_codtam::integer
                        AND pri.datmov < v_inicio),
             min(d.dia),
             count(*) FILTER (WHERE d.conta), COALESCE(sum(d.qtd) FILTER (WHERE d.conta), 0),
             COALESCE(sum(d.qtd * d.qtd) FILTER (WHERE d.conta), 0),
             min(d.qtd) FILTER (WHERE d.conta), max(d.qtd) FILTER (WHERE d.conta)
        INTO v_antes, v_primeiro, v_vendidos, total, v_quadrados, minimo, maximo
        FROM (SELECT mov.datmov AS dia,
                     sum(COALESCE(mov.qtdven, 0) + COALESCE(mov.venfis, 0)) AS qtd,
                     NOT (v_uteis AND extract(dow FROM mov.datmov) = 0)
                     AND mov.datmov <> ALL (v_promo) AS conta
                FROM tr_mov mov
               WHERE mov.filmat = p_filmat::bpchar AND mov.codmat = p_codmat::bpchar
                 AND mov.codcor = p_codcor::integer AND mov.codtam = p_codtam::integer
                 AND mov.datmov >= v_inicio AND mov.datmov < v_fim + interval '1 day'
               GROUP BY mov.datmov) d;
    ELSE
      SELECT EXISTS (SELECT 1
                       FROM tr_mov pri
                      WHERE pri.filmat = p_filmat::bpchar AND pri.codmat = p_codmat::bpchar
                        AND pri.codcor = p_codcor::integer AND pri.codtam = p_codtam::integer
                        AND pri.codfil = p_codfil::bpchar AND pri.datmov < v_inicio),
             min(d.dia),
             count(*) FILTER (WHERE d.conta), COALESCE(sum(d.qtd) FILTER (WHERE d.conta), 0),
             COALESCE(sum(d.qtd * d.qtd) FILTER (WHERE d.conta), 0),
             min(d.qtd) FILTER (WHERE d.conta), max(d.qtd) FILTER (WHERE d.conta)
        INTO v_antes, v_primeiro, v_vendidos, total, v_quadrados, minimo, maximo
        FROM (SELECT mov.datmov AS dia,
                     sum(COALESCE(mov.qtdven, 0) + COALESCE(mov.venfis, 0)) AS qtd,
                     NOT (v_uteis AND extract(dow FROM mov.datmov) = 0)
                     AND mov.datmov <> ALL (v_promo) AS conta
                FROM tr_mov mov
               WHERE mov.filmat = p_filmat::bpchar AND mov.codmat = p_codmat::bpchar
                 AND mov.codcor = p_codcor::integer AND mov.codtam = p_codtam::integer
                 AND mov.codfil = p_codfil::bpchar
                 AND mov.datmov >= v_inicio AND mov.datmov < v_fim + interval '1 day'
               GROUP BY mov.datmov) d;
    END IF;
    v_resumo := v_primeiro;
    -- a movement before the period: every day of it counts; else from the first movement in it
    IF v_antes THEN
      v_primeiro := v_inicio;
    END IF;
    v_ini := greatest(v_inicio, v_primeiro);
    IF v_primeiro IS NULL OR v_ini > v_fim THEN
      total := 0; minimo := 0; maximo := 0;
      EXIT calculo;
    END IF;
    v_dias := v_fim::pg_catalog.date - v_ini::pg_catalog.date + 1;
    IF v_uteis THEN
      -- the first Sunday of the period and every seventh day after it
      v_domingo := (7 - extract(dow FROM v_ini)::integer) % 7;
      v_dias := v_dias - CASE WHEN v_dias > v_domingo THEN (v_dias - 1 - v_domingo) / 7 + 1 ELSE 0 END;
    END IF;
    IF cardinality(v_promo) > 0 THEN
      v_dias := v_dias - (SELECT count(*) FROM unnest(v_promo) AS p(dia) WHERE p.dia >= v_ini);
    END IF;
    IF v_dias <= 0 THEN
      total := 0; minimo := 0; maximo := 0;
      EXIT calculo;
    END IF;
    qtddia := v_dias;
    minimo := COALESCE(minimo, 0);
    maximo := COALESCE(maximo, 0);
    IF v_vendidos < v_dias THEN
      -- the days without sales
      minimo := least(minimo, 0);
      maximo := greatest(maximo, 0);
    END IF;
    media := round(total / v_dias, 4);
    v_variancia := (v_dias * v_quadrados - total * total) / (v_dias::numeric * v_dias);
    desvio := round(CASE WHEN v_variancia > 0 THEN round(sqrt(v_variancia), scale(v_variancia)) ELSE 0 END, 4);
  END;
  IF v_chave IS NOT NULL THEN
    v_memo := set_config('lj_memo.vendas_diarias',
                         format('%s;%s;%s;%s;%s;%s', qtddia, total, minimo, maximo, media, desvio), true);
    v_chave := set_config('lj_memo.vendas_diarias_chave', v_chave, true);
    IF NOT v_uteis AND cardinality(v_promo) = 0 AND v_inicio IS NOT NULL AND v_fim IS NOT NULL THEN
      -- every day counted: the total is the period's sales as TOTALVENDA counts them, which a
      -- later call of the statement for a period ending on the same day and starting no later
      -- than the first summary gives back
      v_memo := set_config('lj_memo.totalvenda_periodo',
                           format('%s;%s;%s', extract(epoch FROM v_inicio), extract(epoch FROM v_resumo), total), true);
      v_chave := set_config('lj_memo.totalvenda_periodo_chave',
                            v_momento || format(' %L|%L|%s|%s|%L|%s', p_filmat, p_codmat, p_codcor, p_codtam,
                                                p_codfil, extract(epoch FROM v_fim)), true);
    END IF;
  END IF;
END $$;

-- TOTALTRANSFERENCIA: the quantity of a grade item transferred from the branch (NULL: from
-- every branch) to another branch of the company from the first to the last day of the period:
-- stock exits (tt_lan, qtdmov below 0, not cancelled) whose destination is a branch
-- (fildes a branch other than the entry's own, partner code "0"). 0 when none.
CREATE OR REPLACE FUNCTION totaltransferencia(p_inicio timestamp, p_fim timestamp,
                                              p_filmat text, p_codmat text, p_codcor numeric,
                                              p_codtam numeric, p_codfil text DEFAULT NULL)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(-sum(lan.qtdmov), 0)
    FROM tt_lan lan
   WHERE lan.filmat = p_filmat::bpchar AND lan.codmat = p_codmat::bpchar
     AND lan.codcor = p_codcor::integer AND lan.codtam = p_codtam::integer
     AND (p_codfil IS NULL OR lan.codfil = p_codfil::bpchar)
     AND lan.qtdmov < 0 AND lan.sitmov <> 'C'
     AND lan.fildes IS NOT NULL AND lan.fildes <> lan.codfil AND trim(lan.coddes) = '0'
     AND EXISTS (SELECT 1 FROM td_fil fil WHERE fil.codfil = lan.fildes)
     AND lan.datmov >= date_trunc('day', p_inicio)
     AND lan.datmov < date_trunc('day', p_fim) + interval '1 day'
$$;

-- NumeroVendas: how many sales of the branch (NULL: of every branch) sold the grade item from
-- the first to the last day of the period: p_tipo 0 counts the sale documents, any other kind
-- the sale lines. Cancelled lines and cancelled sales do not count.
CREATE OR REPLACE FUNCTION numerovendas(p_inicio timestamp, p_fim timestamp, p_filmat text,
                                        p_codmat text, p_codcor numeric, p_codtam numeric,
                                        p_codfil text, p_tipo numeric DEFAULT 0)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN COALESCE(p_tipo, 0) = 0 THEN count(DISTINCT (ive.codfil, ive.sequen))
              ELSE count(*) END
    FROM tt_ive ive
    JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen
   WHERE ive.filmat = p_filmat::bpchar AND ive.codmat = p_codmat::bpchar
     AND ive.codcor = p_codcor::integer AND ive.codtam = p_codtam::integer
     AND (p_codfil IS NULL OR ive.codfil = p_codfil::bpchar)
     AND COALESCE(ive.sitmov, 'N') <> 'C' AND COALESCE(ven.flgest, ' ') <> 'C'
     AND ive.qtdmov > 0
     AND ive.ven_dathor >= date_trunc('day', p_inicio)
     AND ive.ven_dathor < date_trunc('day', p_fim) + interval '1 day'
$$;

-- GIROESTOQUE with the configuration's rule: the quantity sold in the period divided by the
-- average balance, in one branch or (NULL) every branch. p_regra (TT_CFG.GIRO_ESTOQUE) '1':
-- the average of the closing balances of every day counted; any other rule: the mean of the
-- balance before the first day and at the end of the last day (as the seven-argument form).
-- p_todos 'F': the days on which the item was on promotion count neither in the sales nor in
-- the average. 0 when the average balance is not positive.
-- The balances are those saldo_dia gives (the closing balance of each sub-stock's last summary
-- on or before the day, summed per branch, a package size read through its balance size and
-- divided by its factor, to 4 decimals), read here from one pass over the item's summaries: a
-- branch's balance holds from each day one of its sub-stocks changed until the next such day,
-- so the daily average adds each balance once per day it held.
CREATE OR REPLACE FUNCTION giroestoque(p_inicio timestamp, p_fim timestamp, p_filmat text,
                                       p_codmat text, p_codcor numeric, p_codtam numeric,
                                       p_codfil text, p_regra text, p_todos text)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_ini timestamp := date_trunc('day', p_inicio);
  v_fim timestamp := date_trunc('day', p_fim);
  v_promo timestamp[] := '{}';
  v_vendido numeric;
  v_medio numeric;
  v_codtam integer;
  v_fator numeric;
  v_dias integer;
  v_linha text;
BEGIN
  -- the search's average balance of the item in its turnover's months (the rule of the first
  -- and last balances), with no promotion then or every day counted
  v_linha := sugestao_linha(p_filmat, p_codmat, p_codcor, p_codtam, p_codfil);
  IF v_linha IS NOT NULL AND split_part(v_linha, ';', 13) <> '' AND trim(COALESCE(p_regra, '')) <> '1'
     AND v_ini = NULLIF(current_setting('lj_sug.giro_ini', true), '')::timestamp
     AND v_fim = NULLIF(current_setting('lj_sug.giro_fim', true), '')::timestamp
     AND (upper(COALESCE(p_todos, 'T')) <> 'F' OR split_part(v_linha, ';', 14) = 'false') THEN
    v_medio := split_part(v_linha, ';', 13)::numeric;
    IF v_medio <= 0 THEN
      RETURN 0;
    END IF;
    v_vendido := totalvenda(v_ini, v_fim, p_filmat, p_codmat, p_codcor, p_codtam, p_codfil);
    RETURN round(v_vendido / v_medio, 4);
  END IF;
  IF upper(COALESCE(p_todos, 'T')) = 'F' THEN
    v_promo := ARRAY(SELECT p.dia
                       FROM dias_promocao(p_inicio, p_fim, p_filmat, p_codmat, p_codcor, p_codtam,
                                          p_codfil) AS p(dia));
  END IF;
  -- the size the item's balance is kept under and the units of it one unit holds (item_saldo)
  SELECT COALESCE(dsub.codsal, sub.codite),
         CASE WHEN dsub.codsal IS NOT NULL AND dsub.codsal <> sub.codite THEN sub.fatcon ELSE 1 END
    INTO v_codtam, v_fator
    FROM tt_sub sub JOIN td_sub dsub ON dsub.codtab = sub.codsub
   WHERE sub.codite = p_codtam::integer;
  IF NOT FOUND THEN
    v_codtam := p_codtam::integer;
    v_fator := 1;
  END IF;
  IF trim(COALESCE(p_regra, '')) = '1' THEN
    v_dias := v_fim::pg_catalog.date - v_ini::pg_catalog.date + 1
              - (SELECT count(*) FROM unnest(v_promo) AS p(dia) WHERE p.dia BETWEEN v_ini AND v_fim);
    IF v_dias > 0 THEN
      WITH resumos AS (
        SELECT mov.codfil, mov.codmul, mov.datmov,
               COALESCE(mov.salant, 0) - COALESCE(mov.qtdven, 0) + COALESCE(mov.qtdcom, 0)
               + COALESCE(mov.qtdout, 0) - COALESCE(mov.venfis, 0) AS saldo
          FROM tr_mov mov
         WHERE mov.filmat = p_filmat::bpchar AND mov.codmat = p_codmat::bpchar
           AND mov.codcor = p_codcor::integer AND mov.codtam = v_codtam
           AND (p_codfil IS NULL OR mov.codfil = p_codfil::bpchar)
           AND mov.datmov < v_fim + interval '1 day'),
      -- what each summary changed in its sub-stock's balance; those before the period at its
      -- first day
      passos AS (
        SELECT r.codfil, greatest(r.datmov, v_ini) AS dia,
               r.saldo - COALESCE(lag(r.saldo) OVER (PARTITION BY r.codfil, r.codmul
                                                     ORDER BY r.datmov), 0) AS muda
          FROM resumos r),
      -- the branch's balance from each day it changed until the next one
      saldos AS (
        SELECT p.codfil, p.dia,
               round(sum(sum(p.muda)) OVER (PARTITION BY p.codfil ORDER BY p.dia) / v_fator, 4) AS saldo,
               COALESCE(lead(p.dia) OVER (PARTITION BY p.codfil ORDER BY p.dia),
                        v_fim + interval '1 day') AS ate
          FROM passos p
         GROUP BY p.codfil, p.dia)
      SELECT sum(s.saldo * (s.ate::pg_catalog.date - s.dia::pg_catalog.date
                            - (SELECT count(*) FROM unnest(v_promo) AS p(dia)
                                WHERE p.dia >= s.dia AND p.dia < s.ate))) / v_dias
        INTO v_medio
        FROM saldos s
        JOIN td_fil fil ON fil.codfil = s.codfil
       WHERE (p_codfil IS NULL AND fil.filati = 'T') OR fil.codfil = p_codfil::bpchar;
    END IF;
    IF COALESCE(v_medio, 0) <= 0 THEN
      RETURN 0;
    END IF;
    SELECT COALESCE(sum(COALESCE(mov.qtdven, 0) + COALESCE(mov.venfis, 0)), 0) INTO v_vendido
      FROM tr_mov mov
     WHERE mov.filmat = p_filmat::bpchar AND mov.codmat = p_codmat::bpchar
       AND mov.codcor = p_codcor::integer AND mov.codtam = p_codtam::integer
       AND (p_codfil IS NULL OR mov.codfil = p_codfil::bpchar)
       AND mov.datmov >= v_ini AND mov.datmov < v_fim + interval '1 day'
       AND mov.datmov <> ALL (v_promo);
  ELSE
    -- each branch's balance before the first day and at the end of the last: per sub-stock,
    -- the closing balance of its last summary before then (of the [day, balance] pairs the
    -- greatest), summed
    IF p_codfil IS NULL THEN
      SELECT sum(round(COALESCE(b.antes, 0) / v_fator, 4) + round(COALESCE(b.depois, 0) / v_fator, 4)) / 2
        INTO v_medio
        FROM td_fil fil
        LEFT JOIN (SELECT u.codfil, sum(u.antes[2]) AS antes, sum(u.depois[2]) AS depois
                     FROM (SELECT mov.codfil,
                                  max(ARRAY[extract(epoch FROM mov.datmov), mov.saldo])
                                    FILTER (WHERE mov.datmov < v_ini) AS antes,
                                  max(ARRAY[extract(epoch FROM mov.datmov), mov.saldo])
                                    FILTER (WHERE mov.datmov < v_fim + interval '1 day') AS depois
                             FROM (SELECT r.codfil, r.codmul, r.datmov,
                                          COALESCE(r.salant, 0) - COALESCE(r.qtdven, 0) + COALESCE(r.qtdcom, 0)
                                          + COALESCE(r.qtdout, 0) - COALESCE(r.venfis, 0) AS saldo
                                     FROM tr_mov r
                                    WHERE r.filmat = p_filmat::bpchar AND r.codmat = p_codmat::bpchar
                                      AND r.codcor = p_codcor::integer AND r.codtam = v_codtam
                                      AND r.datmov < greatest(v_ini, v_fim + interval '1 day')) mov
                            GROUP BY mov.codfil, mov.codmul) u
                    GROUP BY u.codfil) b ON b.codfil = fil.codfil
       WHERE fil.filati = 'T';
    ELSE
      SELECT sum(round(COALESCE(b.antes, 0) / v_fator, 4) + round(COALESCE(b.depois, 0) / v_fator, 4)) / 2
        INTO v_medio
        FROM td_fil fil
        LEFT JOIN (SELECT sum(u.antes[2]) AS antes, sum(u.depois[2]) AS depois
                     FROM (SELECT max(ARRAY[extract(epoch FROM mov.datmov), mov.saldo])
                                    FILTER (WHERE mov.datmov < v_ini) AS antes,
                                  max(ARRAY[extract(epoch FROM mov.datmov), mov.saldo])
                                    FILTER (WHERE mov.datmov < v_fim + interval '1 day') AS depois
                             FROM (SELECT r.codmul, r.datmov,
                                          COALESCE(r.salant, 0) - COALESCE(r.qtdven, 0) + COALESCE(r.qtdcom, 0)
                                          + COALESCE(r.qtdout, 0) - COALESCE(r.venfis, 0) AS saldo
                                     FROM tr_mov r
                                    WHERE r.filmat = p_filmat::bpchar AND r.codmat = p_codmat::bpchar
                                      AND r.codcor = p_codcor::integer AND r.codtam = v_codtam
                                      AND r.codfil = p_codfil::bpchar
                                      AND r.datmov < greatest(v_ini, v_fim + interval '1 day')) mov
                            GROUP BY mov.codmul) u) b ON true
       WHERE fil.codfil = p_codfil::bpchar;
    END IF;
    IF COALESCE(v_medio, 0) <= 0 THEN
      RETURN 0;
    END IF;
    -- what was sold: the period's sales (TOTALVENDA), those of the promotion days left out
    IF cardinality(v_promo) = 0 THEN
      v_vendido := totalvenda(v_ini, v_fim, p_filmat, p_codmat, p_codcor, p_codtam, p_codfil);
    ELSE
      SELECT COALESCE(sum(COALESCE(mov.qtdven, 0) + COALESCE(mov.venfis, 0)), 0) INTO v_vendido
        FROM tr_mov mov
       WHERE mov.filmat = p_filmat::bpchar AND mov.codmat = p_codmat::bpchar
         AND mov.codcor = p_codcor::integer AND mov.codtam = p_codtam::integer
         AND (p_codfil IS NULL OR mov.codfil = p_codfil::bpchar)
         AND mov.datmov >= v_ini AND mov.datmov < v_fim + interval '1 day'
         AND mov.datmov <> ALL (v_promo);
    END IF;
  END IF;
  IF COALESCE(v_medio, 0) <= 0 THEN
    RETURN 0;
  END IF;
  RETURN round(v_vendido / v_medio, 4);
END $$;

-- ---------------------------------------------------------------- order point

-- The days a purchase of a grade item must cover by its ABC class: A (most of the sales) 7,
-- B 15, C or no class 30; an item of erratic demand (XYZ class Z) half of that.
CREATE OR REPLACE FUNCTION prazo_compra_abcxyz(p_graabc text, p_graxyz text)
RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE upper(trim(COALESCE(p_graabc, ''))) WHEN 'A' THEN 7 WHEN 'B' THEN 15 ELSE 30 END
         * CASE WHEN upper(trim(COALESCE(p_graxyz, ''))) = 'Z' THEN 0.5 ELSE 1 END
$$;

-- PONTODEPEDIDO: the evaluated period of a grade item and what its order point rests on, as
-- the text "start;end;keep-until;term;safety stock":
--   start   the period start given, at 00:00:00 ("30/12/1899 00:00:00" when none was chosen:
--           the statement then starts at the item's first movement);
--   end     the period end given, at 23:59:59;
--   keep-until  the date given (DD/MM/YYYY), or, when none was chosen (30/12/1899 or NULL),
--           the end plus the purchase term;
--   term    the days a purchase covers by the item's classes (prazo_compra_abcxyz);
--   safety stock  service factor (td_niv.fatniv) x sqrt(delivery days x daily deviation^2 +
--           daily mean^2 x delivery deviation^2), with the daily sales of the period in the
--           branch (NULL: the company), 4 decimals; 0 without a service factor.
-- The comparison code does not change the period.
CREATE OR REPLACE FUNCTION pontodepedido(p_filmat text, p_codmat text, p_codcor numeric,
                                         p_codtam numeric, p_graabc text, p_graxyz text,
                                         p_fatniv numeric, p_medent numeric, p_dp_ent numeric,
                                         p_codfil text, p_inicio timestamp, p_fim timestamp,
                                         p_datest timestamp, p_comparativo numeric)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_inicio timestamp := date_trunc('day', COALESCE(p_inicio, timestamp '1899-12-30'));
  v_fim timestamp := date_trunc('day', COALESCE(p_fim, localtimestamp)) + interval '1 day' - interval '1 second';
  v_prazo numeric := prazo_compra_abcxyz(p_graabc, p_graxyz);
  v_datest timestamp;
  v_seg numeric := 0;
  v record;
BEGIN
  v_datest := CASE WHEN p_datest IS NULL OR p_datest <= timestamp '1899-12-30'
                   THEN date_trunc('day', v_fim) + v_prazo * interval '1 day'
                   ELSE date_trunc('day', p_datest) END;
  IF COALESCE(p_fatniv, 0) > 0 THEN
    v := vendas_diarias(v_inicio, v_fim, p_filmat, p_codmat, p_codcor, p_codtam, p_codfil);
    v_seg := round(p_fatniv * sqrt(COALESCE(p_medent, 0) * v.desvio ^ 2
                                   + v.media ^ 2 * COALESCE(p_dp_ent, 0) ^ 2), 4);
  END IF;
  RETURN to_char(v_inicio, 'DD/MM/YYYY HH24:MI:SS') || ';' || to_char(v_fim, 'DD/MM/YYYY HH24:MI:SS')
         || ';' || to_char(v_datest, 'DD/MM/YYYY') || ';' || v_prazo::text || ';' || v_seg::text;
END $$;

-- CalculaPontodePedido: the order-point figures of a grade item from its daily sales in the
-- evaluated period (vendas_diarias with the configuration's kind of day p_tipdia and the
-- promotion days left out with p_todos 'F'), in the branch (NULL: the company), as the text
-- "least;greatest;total;mean;deviation;order point;purchase lot;maximum;days":
--   order point  mean x delivery days + safety stock;
--   purchase lot mean x purchase term;
--   maximum      order point + purchase lot;
-- numbers with "." and 4 decimals (days whole). p_reservado is NULL from every caller.
CREATE OR REPLACE FUNCTION calculapontodepedido(p_inicio timestamp, p_fim timestamp,
                                                p_filmat text, p_codmat text, p_codcor numeric,
                                                p_codtam numeric, p_codfil text,
                                                p_estseg numeric, p_medent numeric,
                                                p_prazo numeric, p_comparativo numeric,
                                                p_reservado text, p_tipdia text, p_todos text)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v record;
  v_ponto numeric;
  v_lote numeric;
BEGIN
  v := vendas_diarias(p_inicio, p_fim, p_filmat, p_codmat, p_codcor, p_codtam, p_codfil,
                      p_tipdia, p_todos);
  v_ponto := round(v.media * COALESCE(p_medent, 0) + COALESCE(p_estseg, 0), 4);
  v_lote := round(v.media * COALESCE(p_prazo, 0), 4);
  RETURN concat_ws(';', round(v.minimo, 4), round(v.maximo, 4), round(v.total, 4),
                   round(v.media, 4), round(v.desvio, 4), v_ponto, v_lote, v_ponto + v_lote,
                   v.qtddia);
END $$;

-- ---------------------------------------------------------------- need

-- SUGESTAOCOMPRA: how much of a grade item the branch (NULL: the company, every active
-- branch together) needs to buy, in sales units, never below 0, 4 decimals. The position is
-- the real balance (qtdest - reserv of the stock rows that take part in purchasing, fazcmp
-- 'T', in the sub-stocks listed in p_estoques, codes separated by ",", or when empty those
-- marked for suggestions, td_mul.sugest 'T') plus the pending purchase orders
-- (PedidoPendente; not with p_distribuicao 'T', the depot's distribution, which counts only
-- the goods at hand) plus, with p_transf 'T', the goods in transit (SaldoEmTransito). The
-- target, by comparison code, as the buyer reads it:
--   0 "Estoque Mínimo": the minimum (stock row, else the grade item's);
--   1 "Ponto de Pedido": when the position is below the order point (stock row, else the grade
--     item's), the order point plus the replenishment quantity; else nothing;
--   2 "Média do Período Anterior": the daily mean sold in the evaluated period times the days
--     from its end to the keep-until date;
--   3 "Mesmo Período do Ano Anterior": what was sold from the period end to the keep-until
--     date one year earlier;
--   4 "Sazonalidade": that quantity of a year earlier, times the ratio of the evaluated
--     period's sales to the same period's a year earlier (1 when the latter sold nothing);
--   5 "Estoque Gôndola": the shelf stock (qtdmax);
--   6 "Estoque Máximo": the maximum from the order point (p_ptopedmax).
-- Sales-based targets (2, 3, 4, 6) are multiplied by the growth factor (1 = none). The need is
-- target - position; with p_tipo 'C' it is rounded up to whole purchase packages (the grade
-- item's qtdemb when above 0).
CREATE OR REPLACE FUNCTION sugestaocompra(p_comparativo numeric, p_inicio timestamp,
                                          p_fim timestamp, p_datest timestamp, p_filmat text,
                                          p_codmat text, p_codcor numeric, p_codtam numeric,
                                          p_codfil text, p_estoques text, p_crescimento numeric,
                                          p_ptopedmax numeric, p_transf text,
                                          p_distribuicao text, p_tipo text DEFAULT NULL)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_pos record;
  v_posicao numeric;
  v_alvo numeric := 0;
  v_fator numeric := COALESCE(NULLIF(p_crescimento, 0), 1);
  v_dias numeric := greatest(date_trunc('day', COALESCE(p_datest, p_fim))::pg_catalog.date
                             - date_trunc('day', p_fim)::pg_catalog.date, 0);
  v_ano interval := interval '1 year';
  v_vd record;
  v_antes numeric;
  v_agora numeric;
  v_emb numeric;
  v_necess numeric;
BEGIN
  -- the stock rows of the branch (its key's index), or of every active branch
  IF p_codfil IS NULL THEN
    SELECT COALESCE(sum(COALESCE(sal.qtdest, 0) - COALESCE(sal.reserv, 0)), 0) AS saldo,
           COALESCE(sum(COALESCE(sal.qtdmin, gra.minqtd, 0)), 0) AS qtdmin,
           COALESCE(sum(COALESCE(sal.ptoped, gra.ptoqtd, 0)), 0) AS ptoped,
           COALESCE(sum(COALESCE(sal.qtdrep, gra.qtdrep, 0)), 0) AS qtdrep,
           COALESCE(sum(COALESCE(sal.qtdmax, 0)), 0) AS qtdmax,
           max(gra.qtdemb) AS qtdemb
      INTO v_pos
      FROM tt_sal sal
      JOIN tt_gra gra ON gra.filmat = sal.filmat AND gra.codmat = sal.codmat
                     AND gra.codcor = sal.codcor AND gra.codtam = sal.codtam
      JOIN td_fil fil ON fil.codfil = sal.codfil
      JOIN td_mul mul ON mul.codtab = sal.codmul
     WHERE sal.filmat = p_filmat::bpchar AND sal.codmat = p_codmat::bpchar
       AND sal.codcor = p_codcor::integer AND sal.codtam = p_codtam::integer
       AND fil.filati = 'T'
       AND sal.fazcmp = 'T'
       AND CASE WHEN trim(COALESCE(p_estoques, '')) = '' THEN mul.sugest = 'T'
                ELSE mul.codtab::text = ANY (string_to_array(replace(p_estoques, ' ', ''), ',')) END;
  ELSE
    SELECT COALESCE(sum(COALESCE(sal.qtdest, 0) - COALESCE(sal.reserv, 0)), 0) AS saldo,
           COALESCE(sum(COALESCE(sal.qtdmin, gra.minqtd, 0)), 0) AS qtdmin,
           COALESCE(sum(COALESCE(sal.ptoped, gra.ptoqtd, 0)), 0) AS ptoped,
           COALESCE(sum(COALESCE(sal.qtdrep, gra.qtdrep, 0)), 0) AS qtdrep,
           COALESCE(sum(COALESCE(sal.qtdmax, 0)), 0) AS qtdmax,
           max(gra.qtdemb) AS qtdemb
      INTO v_pos
      FROM tt_sal sal
      JOIN tt_gra gra ON gra.filmat = sal.filmat AND gra.codmat = sal.codmat
                     AND gra.codcor = sal.codcor AND gra.codtam = sal.codtam
      JOIN td_fil fil ON fil.codfil = sal.codfil
      JOIN td_mul mul ON mul.codtab = sal.codmul
     WHERE sal.codfil = p_codfil::bpchar
       AND sal.filmat = p_filmat::bpchar AND sal.codmat = p_codmat::bpchar
       AND sal.codcor = p_codcor::integer AND sal.codtam = p_codtam::integer
       AND sal.fazcmp = 'T'
       AND CASE WHEN trim(COALESCE(p_estoques, '')) = '' THEN mul.sugest = 'T'
                ELSE mul.codtab::text = ANY (string_to_array(replace(p_estoques, ' ', ''), ',')) END;
  END IF;

  v_posicao := v_pos.saldo;
  IF upper(COALESCE(p_distribuicao, 'F')) <> 'T' THEN
    v_posicao := v_posicao + COALESCE(pedidopendente(p_codfil, p_filmat, p_codmat, p_codcor,
                                                     p_codtam, 'C'), 0);
  END IF;
  IF upper(COALESCE(p_transf, 'F')) = 'T' THEN
    v_posicao := v_posicao + COALESCE(saldoemtransito(p_filmat, p_codmat, p_codcor, p_codtam,
                                                      NULL, p_codfil), 0);
  END IF;

  CASE p_comparativo::integer
    WHEN 0 THEN v_alvo := v_pos.qtdmin;
    WHEN 1 THEN
      v_alvo := CASE WHEN v_posicao < v_pos.ptoped THEN v_pos.ptoped + v_pos.qtdrep ELSE 0 END;
    WHEN 2 THEN
      v_vd := vendas_diarias(p_inicio, p_fim, p_filmat, p_codmat, p_codcor, p_codtam, p_codfil);
      v_alvo := v_vd.media * v_dias * v_fator;
    WHEN 3 THEN
      v_alvo := totalvenda(p_fim - v_ano + interval '1 day', COALESCE(p_datest, p_fim) - v_ano,
                           p_filmat, p_codmat, p_codcor, p_codtam, p_codfil) * v_fator;
    WHEN 4 THEN
      v_antes := totalvenda(p_inicio - v_ano, p_fim - v_ano, p_filmat, p_codmat, p_codcor,
                            p_codtam, p_codfil);
      v_agora := totalvenda(p_inicio, p_fim, p_filmat, p_codmat, p_codcor, p_codtam, p_codfil);
      v_alvo := totalvenda(p_fim - v_ano + interval '1 day', COALESCE(p_datest, p_fim) - v_ano,
                           p_filmat, p_codmat, p_codcor, p_codtam, p_codfil)
                * CASE WHEN v_antes > 0 THEN v_agora / v_antes ELSE 1 END * v_fator;
    WHEN 5 THEN v_alvo := v_pos.qtdmax;
    WHEN 6 THEN v_alvo := COALESCE(p_ptopedmax, 0) * v_fator;
    ELSE v_alvo := 0;
  END CASE;

  v_necess := greatest(round(v_alvo - v_posicao, 4), 0);
  IF upper(COALESCE(p_tipo, '')) = 'C' AND v_necess > 0 THEN
    v_emb := v_pos.qtdemb;
    IF v_emb IS NULL THEN
      -- no stock row took part: the package of the grade item itself
      SELECT gra.qtdemb INTO v_emb FROM tt_gra gra
       WHERE gra.filmat = p_filmat::bpchar AND gra.codmat = p_codmat::bpchar
         AND gra.codcor = p_codcor::integer AND gra.codtam = p_codtam::integer;
    END IF;
    IF COALESCE(v_emb, 0) > 0 THEN
      v_necess := ceil(v_necess / v_emb) * v_emb;
    END IF;
  END IF;
  RETURN v_necess;
END $$;

-- The rate a tax table keeps as text ("18,00", "18%", "7.5"): its first number, "," read as
-- the decimal separator; NULL when the text holds no number.
CREATE OR REPLACE FUNCTION aliquota_texto(p_texto text) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT CAST(replace(substring(p_texto FROM '[0-9]+(?:[.,][0-9]+)?'), ',', '.') AS numeric)
$$;

-- ---------------------------------------------------------------- a search's figures as sets

-- The purchase suggestion's statement calls its routines row by row, some of them several
-- times a row over the same daily summaries (its order point, its need, thirteen months of
-- sales, the period's sales, the turnover). Before it runs, the search works those figures
-- out once for all its grade items, in one pass over their daily summaries, and keeps them for
-- the routines to look up by key (sugestao_linha, db/functions/002): vendas_diarias of the
-- search's period, TOTALVENDA of whole months and of the period, the average balance of
-- GIROESTOQUE. What a routine asks outside what was kept (another period, the days of a
-- promotion, a balance kept in another size) it computes as ever.
--
-- sugestao_prepara_inicio(): the session's work tables, created the first time and emptied
-- after; no figure is given while a search is being prepared.
CREATE OR REPLACE FUNCTION sugestao_prepara_inicio() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM set_config('lj_sug.busca', '', false);
  IF to_regclass('pg_temp.lj_sug_chaves') IS NULL THEN
    -- the search's grade items and branches
    CREATE TEMP TABLE lj_sug_chaves (codfil char(3), filmat char(3), codmat char(5), codcor integer,
                                     codtam integer);
    -- the search's grade items, numbered, and each one's scopes (a branch, or '' for the company)
    CREATE TEMP TABLE lj_sug_itens (id integer, filmat char(3), codmat char(5), codcor integer, codtam integer);
    CREATE TEMP TABLE lj_sug_escopos (id integer, escopo text);
    -- the items' daily summaries
    CREATE TEMP TABLE lj_sug_mov (id integer, codfil char(3), codmul integer, datmov timestamp, qtd numeric,
                                  saldo numeric);
    -- the figures of each item and scope worked out from them
    CREATE TEMP TABLE lj_sug_calculo (id integer, escopo text, dias text, giro text, meses text);
    CREATE TEMP TABLE lj_sug_linhas (filmat char(3), codmat char(5), codcor integer, codtam integer,
                                     escopo text, linha text,
                                     PRIMARY KEY (filmat, codmat, codcor, codtam, escopo));
  ELSE
    TRUNCATE lj_sug_chaves, lj_sug_itens, lj_sug_escopos, lj_sug_mov, lj_sug_calculo, lj_sug_linhas;
  END IF;
END $$;

-- sugestao_prepara(parameters): the figures of the search's grade items for the search whose
-- settings come as JSON, as the statement passes them:
--   filfor, codfor          the supplier; depart, classes (four, NULL: any), filmar, codmar
--                           the department, class levels and producer; filiais (branch codes,
--                           NULL: every branch): the items are those of the supplier, department,
--                           classes and producer given, with a balance row in the branches, a
--                           set the search's rows are among; none of the four given: no figures
--                           are kept (0 is returned) and the routines compute them row by row
--   datini, datfim          the period's texts ('DD/MM/YYYY'; datfim NULL: today)
--   comparativo, mes_atual  what places the months of sales (DATPERVEN)
--   empresa                 company-wide rows (branch NULL) rather than per branch
--   filtro_filial           the order point per branch (else the company's)
--   necessidade_empresa     the company's need beside each branch's
--   todos                   'F': the days of a promotion are left out
--   giro, giro_regra        the turnover is shown, with the configuration's rule
-- Each text of lj_sug_linhas holds, separated by ";" (an empty field: not kept):
--   1 whether the item moved before the period, 2 the first day with a summary in it,
--   3-7 the days with summaries, their sales, the sum of their squares, the least and the
--   greatest, 8-12 the same without Sundays, 13 the turnover's average balance, 14 whether a
--   promotion of the item was in force in the period or the turnover's months, 15 'M', then
--   "k=sales" of each month with summaries, k counted from the setting lj_sug.mes0 (month
--   number: year x 12 + month) up to lj_sug.meses - 1.
-- The settings lj_sug.ini and lj_sug.fim hold the period's first and last day, lj_sug.giro_ini
-- and lj_sug.giro_fim the turnover's; lj_sug.busca 'S' makes the routines read the texts.
-- Returns the number of texts. The memory its grouping by hashing takes is the routine's alone:
-- the session's setting is back when it returns, so the search's statement, also one run in the
-- same transaction, is planned under the session's own.
CREATE OR REPLACE FUNCTION sugestao_prepara(p_parametros text) RETURNS integer
LANGUAGE plpgsql VOLATILE SET work_mem = '64MB' AS $$
DECLARE
  p json := p_parametros::json;
  v_ini timestamp;
  v_fim timestamp;
  v_base timestamp;
  v_giro_ini timestamp;
  v_giro_fim timestamp;
  v_giro boolean := COALESCE(p->>'giro', 'F') = 'T' AND trim(COALESCE(p->>'giro_regra', '')) <> '1';
  v_mes_de integer;
  v_mes_ate integer;
  v_mes_ini timestamp;        -- the first day of the first month kept
  v_limite timestamp;
  v_empresa boolean := COALESCE((p->>'empresa')::boolean, true);
  v_empresa_escopo boolean;   -- the company's figures are asked for
  v_promo boolean := upper(COALESCE(p->>'todos', 'T')) = 'F';
  v_linhas integer;
BEGIN
  PERFORM sugestao_prepara_inicio();
  -- the period as PONTODEPEDIDO takes it, the months of sales around it and around today, the
  -- turnover's two months as the statement asks for them
  v_ini := date_trunc('day', COALESCE(to_date(p->>'datini', 'DD/MM/YYYY'), timestamp '1899-12-30'));
  v_fim := date_trunc('day', COALESCE(to_date(p->>'datfim', 'DD/MM/YYYY'), agora()));
  v_base := CASE WHEN (p->>'comparativo')::integer = 6 THEN trunc(agora())
                 ELSE v_fim + interval '1 day' - interval '1 second' END;
  IF NOT COALESCE((p->>'mes_atual')::boolean, false) THEN
    v_base := add_months(v_base, -1);
  END IF;
  v_giro_ini := trunc(add_day(last_day(add_months(v_base, -1)), 1));
  v_giro_fim := trunc(last_day(v_base));
  v_mes_ate := (extract(year FROM greatest(v_fim, agora())) * 12 + extract(month FROM greatest(v_fim, agora())))::integer;
  v_mes_de := (extract(year FROM least(v_fim, agora())) * 12 + extract(month FROM least(v_fim, agora())))::integer - 14;
  -- month k starts on make_date((k - 1) / 12, (k - 1) % 12 + 1, 1)
  v_mes_ini := make_date((v_mes_de - 1) / 12, (v_mes_de - 1) % 12 + 1, 1);
  v_limite := greatest(v_fim + interval '1 day', v_giro_fim + interval '1 day',
                       make_date(v_mes_ate / 12, v_mes_ate % 12 + 1, 1));

  -- the search's grade items and branches: the supplier's items first (their index), else the
  -- products of the department, classes or producer, with their balance rows
  IF COALESCE(p->>'codfor', '') = '' AND p->>'depart' IS NULL AND COALESCE(p->>'codmar', '') = ''
     AND COALESCE(p->'classes'->>0, p->'classes'->>1, p->'classes'->>2, p->'classes'->>3) IS NULL THEN
    RETURN 0;
  END IF;
  EXECUTE 'INSERT INTO lj_sug_chaves (codfil, filmat, codmat, codcor, codtam)'
       || ' SELECT DISTINCT sal.codfil, gra.filmat, gra.codmat, gra.codcor, gra.codtam'
       || CASE WHEN COALESCE(p->>'codfor', '') <> ''
               THEN ' FROM (SELECT pxf.filmat, pxf.codmat, pxf.codcor, pxf.codtam FROM tt_pxf pxf'
                    || ' WHERE pxf.filfor = $1::bpchar AND pxf.codfor = $2::bpchar OFFSET 0) pxf'
                    || ' JOIN tt_gra gra ON gra.filmat = pxf.filmat AND gra.codmat = pxf.codmat'
                    || ' AND gra.codcor = pxf.codcor AND gra.codtam = pxf.codtam'
               ELSE ' FROM tt_gra gra' END
       || ' JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat'
       || ' JOIN tt_sal sal ON sal.filmat = gra.filmat AND sal.codmat = gra.codmat'
       || ' AND sal.codcor = gra.codcor AND sal.codtam = gra.codtam'
       || ' WHERE true'
       || CASE WHEN p->>'depart' IS NOT NULL THEN ' AND pro.depart = $3' ELSE '' END
       || CASE WHEN p->'classes'->>0 IS NOT NULL THEN ' AND pro.class1 = $4' ELSE '' END
       || CASE WHEN p->'classes'->>1 IS NOT NULL THEN ' AND pro.class2 = $5' ELSE '' END
       || CASE WHEN p->'classes'->>2 IS NOT NULL THEN ' AND pro.class3 = $6' ELSE '' END
       || CASE WHEN p->'classes'->>3 IS NOT NULL THEN ' AND pro.class4 = $7' ELSE '' END
       || CASE WHEN COALESCE(p->>'codmar', '') <> '' THEN ' AND pro.filmar = $8::bpchar AND pro.codmar = $9::bpchar' ELSE '' END
       || CASE WHEN json_typeof(p->'filiais') = 'array' THEN ' AND sal.codfil = ANY ($10::bpchar[])' ELSE '' END
    USING p->>'filfor', p->>'codfor', (p->>'depart')::integer, (p->'classes'->>0)::integer,
          (p->'classes'->>1)::integer, (p->'classes'->>2)::integer, (p->'classes'->>3)::integer,
          p->>'filmar', p->>'codmar',
          ARRAY(SELECT json_array_elements_text(CASE WHEN json_typeof(p->'filiais') = 'array'
                                                     THEN p->'filiais' ELSE '[]' END));
  ANALYZE lj_sug_chaves;

  -- the scopes: the company, or each row's branch (and the company when the order point or the
  -- company's need is asked of it)
  v_empresa_escopo := v_empresa OR NOT COALESCE((p->>'filtro_filial')::boolean, false)
                      OR COALESCE((p->>'necessidade_empresa')::boolean, false);
  INSERT INTO lj_sug_itens
  SELECT row_number() OVER (), i.*
    FROM (SELECT DISTINCT c.filmat, c.codmat, c.codcor, c.codtam FROM lj_sug_chaves c) i;
  ANALYZE lj_sug_itens;
  INSERT INTO lj_sug_escopos
  SELECT i.id, '' FROM lj_sug_itens i WHERE v_empresa_escopo
  UNION ALL
  SELECT DISTINCT i.id, rtrim(c.codfil)
    FROM lj_sug_chaves c
    JOIN lj_sug_itens i ON i.filmat = c.filmat AND i.codmat = c.codmat AND i.codcor = c.codcor AND i.codtam = c.codtam
   WHERE NOT v_empresa;
  ANALYZE lj_sug_escopos;

  -- one pass over the items' daily summaries, every branch, up to the last day a figure needs
  INSERT INTO lj_sug_mov
  SELECT i.id, m.codfil, m.codmul, m.datmov,
         COALESCE(m.qtdven, 0) + COALESCE(m.venfis, 0),
         COALESCE(m.salant, 0) - COALESCE(m.qtdven, 0) + COALESCE(m.qtdcom, 0) + COALESCE(m.qtdout, 0)
         - COALESCE(m.venfis, 0)
    FROM lj_sug_itens i
    JOIN tr_mov m ON m.filmat = i.filmat AND m.codmat = i.codmat AND m.codcor = i.codcor AND m.codtam = i.codtam
   WHERE m.datmov < v_limite;
  ANALYZE lj_sug_mov;

  -- the figures of the summaries, each scope's grouped by hashing (every branch's for the
  -- company, else the branch's); the scopes asked for take theirs
  INSERT INTO lj_sug_calculo
  WITH dia AS (
    -- the sales of each day of the period (vendas_diarias)
    SELECT id, '' AS escopo, datmov, sum(qtd) AS qtd
      FROM lj_sug_mov WHERE v_empresa_escopo AND datmov >= v_ini AND datmov < v_fim + interval '1 day'
     GROUP BY id, datmov
    UNION ALL
    SELECT id, rtrim(codfil), datmov, sum(qtd)
      FROM lj_sug_mov WHERE NOT v_empresa AND datmov >= v_ini AND datmov < v_fim + interval '1 day'
     GROUP BY id, codfil, datmov),
  periodo AS (
    SELECT id, escopo, min(datmov) AS primeiro,
           count(*) AS dias_c, sum(qtd) AS total_c, sum(qtd * qtd) AS quad_c, min(qtd) AS min_c, max(qtd) AS max_c,
           count(*) FILTER (WHERE extract(dow FROM datmov) <> 0) AS dias_u,
           COALESCE(sum(qtd) FILTER (WHERE extract(dow FROM datmov) <> 0), 0) AS total_u,
           COALESCE(sum(qtd * qtd) FILTER (WHERE extract(dow FROM datmov) <> 0), 0) AS quad_u,
           min(qtd) FILTER (WHERE extract(dow FROM datmov) <> 0) AS min_u,
           max(qtd) FILTER (WHERE extract(dow FROM datmov) <> 0) AS max_u
      FROM dia
     GROUP BY id, escopo),
  -- whether the item moved before the period
  antes AS (
    SELECT DISTINCT id, '' AS escopo FROM lj_sug_mov WHERE v_empresa_escopo AND datmov < v_ini
    UNION ALL
    SELECT DISTINCT id, rtrim(codfil) FROM lj_sug_mov WHERE NOT v_empresa AND datmov < v_ini),
  -- each month's sales (TOTALVENDA), as "month=sales" from the first month kept (0), the
  -- months without summaries left out
  mes AS (
    SELECT id, '' AS escopo,
           (extract(year FROM datmov) * 12 + extract(month FROM datmov))::integer - v_mes_de AS mes, sum(qtd) AS qtd
      FROM lj_sug_mov WHERE v_empresa_escopo AND datmov >= v_mes_ini
     GROUP BY id, 3
    UNION ALL
    SELECT id, rtrim(codfil),
           (extract(year FROM datmov) * 12 + extract(month FROM datmov))::integer - v_mes_de, sum(qtd)
      FROM lj_sug_mov WHERE NOT v_empresa AND datmov >= v_mes_ini
     GROUP BY id, codfil, 3),
  meses AS (
    SELECT id, escopo, string_agg(mes || '=' || qtd, ';') AS texto
      FROM mes WHERE mes <= v_mes_ate - v_mes_de
     GROUP BY id, escopo),
  -- the turnover's average balance (GIROESTOQUE, a rule other than '1'): each sub-stock's
  -- closing balance of its last summary before the first day and at the end of the last,
  -- summed per branch, over the active branches (a branch's scope: its own), rounded as the
  -- routine rounds them
  ultimos AS (
    SELECT id, codfil, sum(antes) AS antes, sum(depois) AS depois
      FROM (SELECT id, codfil, codmul,
                   (max(ARRAY[extract(epoch FROM datmov), saldo]) FILTER (WHERE datmov < v_giro_ini))[2] AS antes,
                   (max(ARRAY[extract(epoch FROM datmov), saldo])
                      FILTER (WHERE datmov < v_giro_fim + interval '1 day'))[2] AS depois
              FROM lj_sug_mov
             WHERE v_giro AND datmov < greatest(v_giro_ini, v_giro_fim + interval '1 day')
             GROUP BY id, codfil, codmul) s
     GROUP BY id, codfil),
  giro AS (
    SELECT u.id, '' AS escopo, sum(round(COALESCE(u.antes, 0), 4) + round(COALESCE(u.depois, 0), 4)) / 2 AS medio
      FROM ultimos u JOIN td_fil fil ON fil.codfil = u.codfil
     WHERE v_empresa_escopo AND fil.filati = 'T'
     GROUP BY u.id
    UNION ALL
    SELECT u.id, rtrim(u.codfil), (round(COALESCE(u.antes, 0), 4) + round(COALESCE(u.depois, 0), 4)) / 2
      FROM ultimos u JOIN td_fil fil ON fil.codfil = u.codfil
     WHERE NOT v_empresa)
  SELECT e.id, e.escopo,
         -- fields 1 to 12 of the text, 13, 15 onwards
         concat_ws(';',
           (a.id IS NOT NULL)::text, COALESCE(pe.primeiro::text, ''),
           COALESCE(pe.dias_c, 0)::text, COALESCE(pe.total_c, 0)::text, COALESCE(pe.quad_c, 0)::text,
           COALESCE(pe.min_c::text, ''), COALESCE(pe.max_c::text, ''),
           COALESCE(pe.dias_u, 0)::text, COALESCE(pe.total_u, 0)::text, COALESCE(pe.quad_u, 0)::text,
           COALESCE(pe.min_u::text, ''), COALESCE(pe.max_u::text, '')),
         CASE WHEN v_giro THEN COALESCE(g.medio, 0)::text END,
         concat_ws(';', 'M', me.texto)
    FROM lj_sug_escopos e
    LEFT JOIN periodo pe ON pe.id = e.id AND pe.escopo = e.escopo
    LEFT JOIN antes a ON a.id = e.id AND a.escopo = e.escopo
    LEFT JOIN meses me ON me.id = e.id AND me.escopo = e.escopo
    LEFT JOIN giro g ON g.id = e.id AND g.escopo = e.escopo;
  ANALYZE lj_sug_calculo;

  INSERT INTO lj_sug_linhas
  SELECT i.filmat, i.codmat, i.codcor, i.codtam, c.escopo,
         concat_ws(';', c.dias,
                   -- an item whose balance is kept in another size: its turnover is left to the
                   -- routine
                   CASE WHEN ot.codite IS NULL THEN COALESCE(c.giro, '') ELSE '' END,
                   COALESCE(pr.promo::text, ''), c.meses)
    FROM lj_sug_calculo c
    JOIN lj_sug_itens i ON i.id = c.id
    LEFT JOIN (SELECT DISTINCT sub.codite FROM tt_sub sub JOIN td_sub dsub ON dsub.codtab = sub.codsub
                WHERE dsub.codsal IS NOT NULL AND dsub.codsal <> sub.codite) ot ON ot.codite = i.codtam
    -- whether a promotion of the item was in force some day of the period or of the turnover's
    -- months, in any branch, when promotion days are left out (the routines then work out
    -- those days)
    LEFT JOIN LATERAL (
         SELECT EXISTS (SELECT 1
                          FROM tt_pre pre
                          JOIN tt_cpm cpm ON cpm.filpre = pre.filpre AND cpm.seqpre = pre.sequen
                         WHERE pre.filmat = i.filmat AND pre.codmat = i.codmat
                           AND pre.codcor = i.codcor AND pre.codtam = i.codtam
                           AND date_trunc('day', COALESCE(cpm.datini, cpm.datval)) <= greatest(v_fim, v_giro_fim)
                           AND date_trunc('day', cpm.datval) >= least(v_ini, v_giro_ini)) AS promo
          WHERE v_promo) pr ON true;
  GET DIAGNOSTICS v_linhas = ROW_COUNT;

  PERFORM set_config('lj_sug.ini', v_ini::text, false), set_config('lj_sug.fim', v_fim::text, false),
          set_config('lj_sug.mes0', v_mes_de::text, false),
          set_config('lj_sug.meses', (v_mes_ate - v_mes_de + 1)::text, false),
          set_config('lj_sug.giro_ini', CASE WHEN v_giro THEN v_giro_ini::text ELSE '' END, false),
          set_config('lj_sug.giro_fim', CASE WHEN v_giro THEN v_giro_fim::text ELSE '' END, false),
          set_config('lj_sug.busca', 'S', false);
  RETURN v_linhas;
END $$;

-- sugestao_termina(): the search is over; the routines compute every figure again.
CREATE OR REPLACE FUNCTION sugestao_termina() RETURNS void
LANGUAGE sql VOLATILE AS $$
  SELECT set_config('lj_sug.busca', '', false)
$$;
