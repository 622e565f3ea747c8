-- The price formation's work rows with what they read of the product, the grade item, the price
-- table and its branch (tv_fpv_tabelas, and through it tv_fpv and tv_fpv_sim): the same columns
-- and rows as before, read in fewer steps. A search by document or by supplier planned the nine
-- joined tables every time, which took longer than reading its rows; the look-ups of one work row
-- now sit in two lateral subqueries the planner takes as they are:
--   gra  the grade item (a work row without one is left out, as before) with its colour and size
--        names and orders (tt_div, tt_sub) and the supplier's names (tt_cli), each when it exists
--   pre  one row per price table of the item (tt_pre) with the table (tt_tpr, a price without
--        one is left out) and the tax regime of its destination branch, or of the installation's
--        branch (tt_idf.codloj) when it has none (td_fil, when it exists)
-- The product (tt_pro) stays a join, so a search by department or class can still start there.
CREATE OR REPLACE VIEW tv_fpv_tabelas AS
SELECT fpv.codfil, fpv.sequen, fpv.codser, fpv.subser, fpv.numnot, fpv.numite, fpv.docume, fpv.datope,
       fpv.datcmp, fpv.atu_em, fpv.observ, fpv.row_num, fpv.alterado, fpv.filmat, fpv.codmat,
       fpv.codcor, fpv.codtam, gra.refpro AS refpro, pro.desmat AS desmat, pro.espmat AS espmat,
       COALESCE(gra.div_nomite, fpv.itediv) AS itediv, COALESCE(gra.sub_nomite, fpv.itesub) AS itesub,
       COALESCE(gra.orddiv, fpv.orddiv) AS orddiv, COALESCE(gra.ordsub, fpv.ordsub) AS ordsub,
       fpv.filfor, fpv.codfor, COALESCE(gra.nomcli, fpv.nomcli) AS nomcli,
       COALESCE(gra.ultnom, fpv.ultnom) AS ultnom, fpv.uf_for, fpv.qtdmov, fpv.vlrmov, fpv.vlruni,
       fpv.vlrfre, fpv.vlrseg, fpv.ipicom, fpv.icmcom, fpv.vlrsub, fpv.vlrtot, fpv.descon,
       fpv.outtax, fpv.vlrliq, fpv.desite, fpv.ipiite, fpv.icmite, fpv.subite, fpv.freite,
       fpv.segite, fpv.taxite, fpv.vlricm, fpv.vlripi, fpv.compis, fpv.comcof, fpv.vlr_compis,
       fpv.vlr_comcof, fpv.vlr_piscof, fpv.piscofins, fpv.icmfre, fpv.alifre, fpv.picfre,
       fpv.st_fre, fpv.icmsre, fpv.resicm, fpv.pautaf, fpv.aficus, fpv.acrfin, fpv.cusaqs,
       fpv.cusrep, fpv.perdif, fpv.pertot, fpv.venpis, fpv.vencof, fpv.persoc, fpv.perive,
       fpv.percom, fpv.perope, fpv.peropefix, fpv.perenc, fpv.perire, fpv.vlr_venpis,
       fpv.vlr_vencof, fpv.vlrsoc, fpv.vlrive, fpv.vlrcom, fpv.vlrope, fpv.vlropefix, fpv.vlrenc,
       fpv.vlrire, fpv.cusfin, fpv.parvlr, fpv.paripi, fpv.paricm, fpv.parsub, fpv.parfre,
       fpv.partax, fpv.parseg, fpv.pardes, fpv.par_piscof, fpv.par_venpis, fpv.par_vencof,
       fpv.parcts, fpv.parive, fpv.parcom, fpv.parope, fpv.parire, fpv.paraqs,
       COALESCE(pre.perluc, fpv.perluc) AS perluc, fpv.vlrluc, fpv.precal, pre.precov AS preatu,
       fpv.difpre, fpv.lucatu, fpv.edperluc, fpv.edprecal,
       COALESCE(pre.markup, fpv.markup) AS markup, fpv.markupcal, fpv.vlrmrk, fpv.presug,
       fpv.acasug, gra.prepsi AS prepsi, fpv.margem, fpv.parmar, fpv.persoc_r, fpv.perire_r,
       fpv.aliint, fpv.parali, fpv.vlrpre, fpv.outdes, fpv.despar, fpv.outras, fpv.parout,
       fpv.vlrret_ite, fpv.vlrret_uni, fpv.vlrret_par, fpv.pardesesp, fpv.vlrdesesp, fpv.aliicmagr,
       fpv.vlricmagr, fpv.paricmagr, fpv.pisfre, fpv.pfrpis, fpv.pstfre, fpv.aprbon, fpv.paraprbon,
       fpv.par_compis, fpv.par_comcof, fpv.perive_pertot, fpv.ultela, fpv.diaela, fpv.subtri,
       fpv.atucus, pre.filpre, pre.codpre, pre.precov, COALESCE(pre.multip, 1) AS multip,
       pre.codmoe, pre.despre, pre.varejo, pre.tpr_signat, pro.depart, pro.class1,
       pro.class2, pro.class3, pro.class4, pro.subfed, pro.codncm, pro.tipmpb, pro.oripro,
       gra.mvacom, gra.datfpv AS gra_datfpv, gra.filcom AS gra_filcom, gra.seqcom AS gra_seqcom,
       gra.itecom AS gra_itecom, pre.regtri, pre.tipluc
  FROM tw_fpv fpv
  JOIN tt_pro pro ON pro.filmat = fpv.filmat AND pro.codmat = fpv.codmat
  CROSS JOIN LATERAL (
    SELECT gra.filmat, gra.codmat, gra.codcor, gra.codtam, gra.refpro, gra.prepsi, gra.mvacom, gra.datfpv,
           gra.filcom, gra.seqcom, gra.itecom, div.nomite AS div_nomite, div.orddiv, sub.nomite AS sub_nomite,
           sub.ordsub, cli.nomcli, cli.ultnom
      FROM tt_gra gra
      LEFT JOIN tt_div div ON div.codite = gra.codcor
      LEFT JOIN tt_sub sub ON sub.codite = gra.codtam
      LEFT JOIN tt_cli cli ON cli.filcli = fpv.filfor AND cli.codcli = fpv.codfor
     WHERE gra.filmat = fpv.filmat AND gra.codmat = fpv.codmat AND gra.codcor = fpv.codcor AND gra.codtam = fpv.codtam
    OFFSET 0) gra
  CROSS JOIN LATERAL (
    SELECT pre.filpre, pre.codpre, pre.precov, pre.perluc, pre.markup, pre.multip, pre.codmoe, tpr.despre,
           tpr.varejo, tpr.signat AS tpr_signat, dfil.regtri, dfil.tipluc
      FROM tt_pre pre
      JOIN tt_tpr tpr ON tpr.codfil = pre.filpre AND tpr.codpre = pre.codpre
      LEFT JOIN td_fil dfil ON dfil.codfil = COALESCE(tpr.fildes, (SELECT idf.codloj FROM tt_idf idf LIMIT 1))
     WHERE pre.filmat = gra.filmat AND pre.codmat = gra.codmat AND pre.codcor = gra.codcor AND pre.codtam = gra.codtam
    OFFSET 0) pre;
