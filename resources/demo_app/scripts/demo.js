// JScript functions of the demo application. Functions called by the host's
// script requests take one text argument and return text.

function Greeting(name) {
  return "Hello, " + (name ? name : "stranger") + "! Welcome to the Corvalin demo.";
}

function Reverse(text) {
  var out = "";
  text = String(text);
  for (var i = text.length - 1; i >= 0; i--)
    out += text.charAt(i);
  return out;
}

function WordCount(text) {
  var words = String(text).split(/\s+/);
  var count = 0;
  for (var i = 0; i < words.length; i++)
    if (words[i].length > 0)
      count++;
  return String(count);
}

function Describe() {
  return "demo.js: Greeting, Reverse, WordCount, Describe";
}
