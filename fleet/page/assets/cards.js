// The words and the card of one account. Everything an account tells is set as text, never as
// markup.
"use strict";

const Words = {
  phases: {
    "signing-in": "登录中", "sign-in-needed": "需要登录", "logged-in": "在玩",
    "waiting-for-game": "等待开服", "connection-lost": "连接断开", "reconnecting": "重新连接中",
    "ending": "正在结束", "queued": "排队等登录", "starting": "启动中", "not-answering": "没有应答",
    "waiting-restart": "等待重启", "failed": "多次失败，已放弃", "ended": "已结束",
    "stopped": "已停止", "not-running": "没有运行", "other": "其他"
  },
  why: {
    "advancing": "正常进行", "idle": "没有在刷", "not-logged-in": "未登录",
    "over-use": "游戏提示玩得太久，每次只打一场", "no-record": "还没有战斗记录",
    "no-progress": "很久没有进展", "no-answer": "客户端没有应答"
  },
  planStates: {
    "waiting": "等待开始", "running": "进行中", "done": "已完成", "failed": "失败", "paused": "暂停"
  },
  // 按状态: what needs a person first.
  groups: ["sign-in", "stalled", "other", "waiting", "playing", "stopped"]
};

// The total an account counts in: 在玩, 等待开服, 需要登录, 停滞, 已停止, or another state.
function groupOf(a) {
  if (a.health === "stalled") return "stalled";
  switch (a.phase) {
    case "logged-in": return "playing";
    case "waiting-for-game": return "waiting";
    case "sign-in-needed": return "sign-in";
    case "stopped": case "ended": case "failed": case "not-running": return "stopped";
    default: return "other";
  }
}

function countText(n) {
  if (n === null || n === undefined) return "–";
  const abs = Math.abs(n);
  const short = (v, unit) => (Math.round(v * 10) / 10).toString() + unit;
  if (abs >= 1e8) return short(n / 1e8, "亿");
  if (abs >= 1e4) return short(n / 1e4, "万");
  return Math.round(n).toLocaleString("en-US");
}

function durationText(seconds) {
  if (seconds === null || seconds === undefined || seconds < 0) return "–";
  const minutes = Math.round(seconds / 60);
  if (minutes < 1) return "不到 1 分钟";
  if (minutes < 60) return minutes + " 分钟";
  const hours = Math.floor(minutes / 60);
  if (hours < 48) return hours + " 小时 " + (minutes % 60) + " 分";
  return Math.floor(hours / 24) + " 天 " + (hours % 24) + " 小时";
}

function loopText(loop) {
  if (!loop || loop === "none") return "没有在刷";
  if (loop === "wild") return "刷野";
  if (loop === "credit") return "刷学分";
  const temple = /^temple-(\d)$/.exec(loop);
  if (temple) return "急速刷级（方法 " + temple[1] + "）";
  return loop;
}

function planText(plan) {
  if (!plan || typeof plan !== "object") return "没有计划";
  const state = Words.planStates[plan.state] || plan.state || "";
  let text = "第 " + plan.task + "/" + plan.of + " 项 · " + state;
  if (plan.next_start) {
    const at = new Date(plan.next_start);
    if (!isNaN(at)) text += " · " + at.toLocaleTimeString("zh-CN", {hour: "2-digit", minute: "2-digit"}) + " 开始";
  }
  return text;
}

function phaseText(a) { return Words.phases[a.phase] || a.phase; }

// The state in words with its reason: the client's own words, then why it counts as it does.
function reasonText(a) {
  const parts = [];
  if (a.state_text && a.state_text !== phaseText(a)) parts.push(a.state_text);
  if (a.health_why && a.health_why !== "advancing") parts.push(Words.why[a.health_why] || a.health_why);
  if (a.supervision === "waiting" || a.supervision === "failed" || a.supervision === "stayed") {
    if (a.exit_code) parts.push("退出码 " + a.exit_code);
  }
  return parts.join(" · ");
}

function titleOf(a) { return a.nickname || a.account || a.name; }

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function tile(label, big, small) {
  const node = element("div", "tile");
  node.append(element("span", "", label), element("b", "", big), element("small", "", small));
  return node;
}

// A card made anew from the account's figures; the caller keeps its checkbox's state.
function makeCard(a, picked, canSignInDisplay) {
  const group = groupOf(a);
  const card = element("article", "card g-" + group + (picked ? " picked" : ""));
  card.dataset.name = a.name;
  card.dataset.group = group;
  card.dataset.battlesToday = a.battles_today ?? "";

  const head = element("div", "card-head");
  const box = element("input");
  box.type = "checkbox";
  box.className = "pick";
  box.checked = picked;
  box.setAttribute("aria-label", "选中 " + a.name);
  const who = element("div", "who");
  who.append(element("b", "", titleOf(a)));
  const sub = [a.account && a.account !== titleOf(a) ? a.account : null, a.name].filter(Boolean);
  who.append(element("small", "", sub.join(" · ")));
  head.append(box, who, element("span", "badge", phaseText(a)));
  card.append(head);

  const reason = reasonText(a);
  if (reason && !(group === "playing" && a.health_why === "advancing"))
    card.append(element("p", "reason", reason));
  card.append(element("p", "doing", loopText(a.loop) + " · 计划：" + planText(a.plan)));

  const tiles = element("div", "tiles");
  tiles.append(
      tile("等级", a.level ?? "–", a.next_level_s === null || a.next_level_s === undefined
          ? "升级时间未知" : durationText(a.next_level_s) + "后升级"),
      tile("每小时", (a.battles_per_hour === null || a.battles_per_hour === undefined
          ? "–" : countText(a.battles_per_hour)) + " 场", countText(a.exp_per_hour) + " 经验"),
      tile("今日", countText(a.battles_today) + " 场", countText(a.exp_today) + " 经验"));
  card.append(tiles);

  if (a.last_log) card.append(element("p", "last log-line", "日志：" + a.last_log));
  if (a.last_news) card.append(element("p", "last news", "消息：" + a.last_news));
  if (a.last_lines && a.last_lines.length)
    card.append(element("p", "last", "最后输出：" + a.last_lines[a.last_lines.length - 1]));

  const tools = element("div", "card-tools");
  tools.append(element("button", "open", "详情"));
  if (a.phase === "sign-in-needed") {
    if (canSignInDisplay || a.sign_in_display === true)
      tools.append(element("button", "sign-in", "登录"));
    tools.append(element("button", "upload", "上传登录"));
  }
  card.append(tools);
  return card;
}
